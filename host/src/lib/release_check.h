#pragma once
// What the updater decides before it installs anything: the release manifest's offer for this
// platform, whether it is newer than the running version, and whether a downloaded package
// verifies against the configured minisign public key (Ed25519, libsodium).

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tulpor::host {

// -1, 0, 1 as `a` is older than, the same as, or newer than `b`. Semantic versions: numeric
// major.minor.patch, a pre-release ("-rc.1") is older than its release; build metadata ignored.
// nullopt when either is not a version.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

struct ReleaseOffer {
  std::string version;
  std::string url;
  std::string signature;  // Base64 of the package's .minisig file
  std::string notes;
  std::string pub_date;
  // Optional in the manifest; when given, the download must match them exactly.
  std::optional<std::uint64_t> size;
  std::string sha256;  // lower-case hex
};

// The manifest's offer for `platform` when its version is newer than `running`; nullopt when
// there is nothing newer; an error text for a manifest that cannot be used (no version, no
// entry for this platform, a url that is not http(s), a `size` that is not a positive integer or
// a `sha256` that is not 64 hex digits).
std::variant<std::optional<ReleaseOffer>, std::string> read_manifest(const nlohmann::json& manifest,
                                                                     std::string_view platform,
                                                                     std::string_view running);

struct MinisignKey {
  std::array<std::uint8_t, 8> id{};
  std::array<std::uint8_t, 32> key{};
};

// The configured key: Base64 of a whole minisign .pub file (its 152 characters), the .pub file's
// text, or its bare key line. An error text when it is none of these.
std::variant<MinisignKey, std::string> parse_minisign_key(std::string_view text);

// nullopt when `data` verifies: the signature's key id is the key's, the Ed25519 signature (over
// the data, or over its BLAKE2b-512 hash for "ED" signatures) is good, and the trusted comment's
// global signature is good. Otherwise the reason. `signature` is Base64 of the .minisig file, or
// its text. On success `trusted_comment`, when given, receives the verified trusted comment.
std::optional<std::string> verify_minisign(const MinisignKey& key, std::string_view data,
                                           std::string_view signature,
                                           std::string* trusted_comment = nullptr);

// True when the (verified) trusted comment names `version` as one of its space-separated words
// ("tulpor-desktop 0.2.0"): a signed package cannot be offered under another version's number.
bool comment_names_version(std::string_view trusted_comment, std::string_view version);

}  // namespace tulpor::host
