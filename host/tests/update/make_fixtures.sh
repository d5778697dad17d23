#!/usr/bin/env bash
# Makes the updater's test files with the real minisign (Debian package "minisign"): two key
# pairs without a password, a small stand-in package, its prehashed and legacy signatures, and a
# copy of the signature whose trusted comment was edited after signing. The secret keys are
# thrown away; only public keys and signatures are kept. Run from this folder.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
minisign -G -W -p release.pub -s "$work/release.key" >/dev/null
minisign -G -W -p other.pub -s "$work/other.key" >/dev/null
printf 'tulpor-desktop 0.2.0 stand-in package\n%.0s' {1..64} >package.deb
minisign -S -s "$work/release.key" -m package.deb -x package.deb.minisig -t "tulpor-desktop 0.2.0" >/dev/null
minisign -S -l -s "$work/release.key" -m package.deb -x package.deb.legacy.minisig -t "tulpor-desktop 0.2.0" >/dev/null
sed 's/^trusted comment: .*/trusted comment: tulpor-desktop 9.9.9/' package.deb.minisig >package.deb.edited-comment.minisig
