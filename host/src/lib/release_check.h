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
};

// The manifest's offer for `platform` when its version is newer than `running`; nullopt when
// there is nothing newer; an error text for a manifest that cannot be used (no version, no
// entry for this platform, a url that is not http(s)).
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
// its text.
std::optional<std::string> verify_minisign(const MinisignKey& key, std::string_view data,
                                           std::string_view signature);

}  // namespace tulpor::host
