// The updater's decisions before anything is installed: version order, the manifest's offer for
// this platform, and minisign verification of a package against signatures made by the real
// minisign tool (host/tests/update/: two keys, a package, its signatures — prehashed and legacy,
// one of them with its trusted comment edited afterwards).
#include "release_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tulpor::host {
namespace {

using nlohmann::json;

// Reads a fixture from the update folder under the test data directory, whole and in binary mode,
// since signatures must see the package bytes unchanged.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TULPOR_HOST_TEST_DATA) + "/update/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Standard Base64 with = padding, used to put fixture files in the form a manifest or the host
// configuration holds them. Full three-byte groups become four characters; a tail of one or two
// bytes is padded. For example, "Ma" gives v = 0x4D6100, read as T, W, E and one =.
std::string base64_of(const std::string& text) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < text.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(text[i]) << 16) |
                       (static_cast<unsigned char>(text[i + 1]) << 8) |
                       static_cast<unsigned char>(text[i + 2]);
    for (int k = 18; k >= 0; k -= 6)
      out += kAlphabet[(v >> k) & 63];
  }
  if (i < text.size()) {
    unsigned v = static_cast<unsigned char>(text[i]) << 16;
    if (i + 1 < text.size())
      v |= static_cast<unsigned char>(text[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    // With a single tail byte the third character is also =, so "M" ends as TQ==.
    out += i + 1 < text.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// ADD_FAILURE marks the test failed but lets it continue; if parsing did fail, std::get on the
// MinisignKey alternative throws.
MinisignKey key(const std::string& pub_file) {
  auto parsed = parse_minisign_key(base64_of(fixture(pub_file)));
  if (auto* error = std::get_if<std::string>(&parsed))
    ADD_FAILURE() << *error;
  return std::get<MinisignKey>(parsed);
}

// A nullopt order means a version that does not parse. The cases expect a leading v to be accepted
// and build metadata after + to be ignored. A pre-release must sort below its release, and numeric
// identifiers compare as numbers (rc.2 before rc.10) and below alphanumeric ones. Two-part
// versions and leading zeros are rejected.
TEST(ReleaseCheck, VersionsInSemanticOrder) {
  const struct {
    const char *a, *b;
    std::optional<int> order;
  } cases[] = {
      {"0.1.2", "0.1.1", 1},
      {"0.1.1", "0.1.1", 0},
      {"0.1.0", "0.1.1", -1},
      {"0.10.0", "0.9.9", 1},
      {"1.0.0", "0.99.99", 1},
      {"v0.2.0", "0.1.1", 1},
      {"0.2.0-rc.1", "0.2.0", -1},
      {"0.2.0-rc.2", "0.2.0-rc.10", -1},
      {"0.2.0-1", "0.2.0-rc", -1},
      {"0.2.0+build.5", "0.2.0", 0},
      {"0.2", "0.1.1", std::nullopt},
      {"0.01.0", "0.1.1", std::nullopt},
      {"latest", "0.1.1", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(compare_versions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(ReleaseCheck, TheManifestsOfferForThisPlatform) {
  const json manifest = {
      {"version", "0.2.0"},
      {"notes", "Tuzatishlar"},
      {"platforms",
       {{"linux-x86_64", {{"url", "https://u.tulpor.uz/t_0.2.0.deb"}, {"signature", "c2ln"}}}}}};
  // read_manifest yields an optional offer on success, empty when the offered version is not newer
  // than the running one, or an error string.
  const auto offer = read_manifest(manifest, "linux-x86_64", "0.1.1");
  ASSERT_TRUE(std::holds_alternative<std::optional<ReleaseOffer>>(offer));
  const auto& got = std::get<std::optional<ReleaseOffer>>(offer);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->version, "0.2.0");
  EXPECT_EQ(got->url, "https://u.tulpor.uz/t_0.2.0.deb");
  EXPECT_EQ(got->signature, "c2ln");
  EXPECT_EQ(got->notes, "Tuzatishlar");

  // Not newer: no offer, no error.
  for (const char* running : {"0.2.0", "0.3.0"}) {
    const auto none = read_manifest(manifest, "linux-x86_64", running);
    ASSERT_TRUE(std::holds_alternative<std::optional<ReleaseOffer>>(none)) << running;
    EXPECT_FALSE(std::get<std::optional<ReleaseOffer>>(none)) << running;
  }
  // The top-level pair serves a manifest without platforms.
  const json flat = {
      {"version", "0.2.0"}, {"url", "http://10.0.0.2:4000/releases/t.deb"}, {"signature", "c2ln"}};
  // Without a platforms object the top-level url and signature are expected to form the offer.
  EXPECT_TRUE(std::get<std::optional<ReleaseOffer>>(read_manifest(flat, "linux-x86_64", "0.1.1")));

  // Refused, each with its reason.
  const struct {
    const char* name;
    json manifest;
    std::string error;
  } refusals[] = {
      {"no entry for this platform",
       {{"version", "0.2.0"},
        {"platforms", {{"windows-x86_64", {{"url", "https://x/y"}, {"signature", "s"}}}}}},
       "Yangilanishda bu platforma uchun paket yo'q: linux-x86_64"},
      {"no version", {{"platforms", json::object()}}, "Yangilanish ma'lumotida versiya yo'q"},
      {"not a version", {{"version", "yangi"}}, "Yangilanish versiyasi noto'g'ri: yangi"},
      {"a file address",
       {{"version", "0.2.0"}, {"url", "file:///etc/passwd"}, {"signature", "s"}},
       "Yangilanish paketi manzili noto'g'ri: file:///etc/passwd"},
  };
  for (const auto& r : refusals) {
    const auto answer = read_manifest(r.manifest, "linux-x86_64", "0.1.1");
    ASSERT_TRUE(std::holds_alternative<std::string>(answer)) << r.name;
    EXPECT_EQ(std::get<std::string>(answer), r.error) << r.name;
  }
}

TEST(ReleaseCheck, MinisignVerificationOfAPackage) {
  const MinisignKey release = key("release.pub");
  const std::string package = fixture("package.deb");
  const std::string signature = fixture("package.deb.minisig");
  std::string tampered = package;
  // Flipping the lowest bit of the middle byte keeps the size unchanged, so only the signature
  // check can catch it.
  tampered[tampered.size() / 2] ^= 0x01;

  const struct {
    const char* name;
    MinisignKey key;
    std::string data;
    std::string signature;
    std::optional<std::string> verdict;
  } cases[] = {
      {"the release, prehashed signature (Base64 as in a manifest)", release, package,
       base64_of(signature), std::nullopt},
      {"the release, signature file text", release, package, signature, std::nullopt},
      {"the release, legacy signature", release, package, fixture("package.deb.legacy.minisig"),
       std::nullopt},
      {"one changed bit in the package", release, tampered, signature, "Paket imzosi noto'g'ri"},
      {"another key", key("other.pub"), package, signature, "Imzo boshqa kalit bilan qo'yilgan"},
      {"an edited trusted comment", release, package, fixture("package.deb.edited-comment.minisig"),
       "Imzoning ishonchli izohi tasdiqlanmadi"},
      {"not a signature", release, package, "bm90IGEgc2lnbmF0dXJl", "Imzo fayli noto'g'ri"},
  };
  // A nullopt verdict means the signature is accepted; otherwise the text says which check refused
  // it.
  for (const auto& c : cases)
    EXPECT_EQ(verify_minisign(c.key, c.data, c.signature), c.verdict) << c.name;
}

TEST(ReleaseCheck, TheConfiguredKeyInEachForm) {
  const std::string pub = fixture("release.pub");
  const std::string encoded = base64_of(pub);
  EXPECT_EQ(encoded.size(), 152u);  // the host configuration's form
  // The second line of a .pub file, cut to 56 characters, is the bare Base64 key line, the third
  // accepted form beside the whole file and its Base64.
  const std::string key_line = pub.substr(pub.find('\n') + 1, 56);
  for (const std::string& form : {encoded, pub, key_line}) {
    const auto parsed = parse_minisign_key(form);
    ASSERT_TRUE(std::holds_alternative<MinisignKey>(parsed)) << form;
    EXPECT_EQ(std::get<MinisignKey>(parsed).key, key("release.pub").key);
  }
  // An empty string, a too-short string and a .pub-shaped text whose key line is much shorter than
  // 56 characters must each be refused with an error string.
  for (const std::string& bad :
       {std::string(), std::string("abc"), base64_of("untrusted comment: x\nQUJD\n")}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(parse_minisign_key(bad))) << bad;
  }
}

}  // namespace
}  // namespace tulpor::host
