/*
 * Decides on updates. compare_versions orders semantic-version strings, and read_manifest picks
 * and validates this platform's entry of a release manifest. parse_minisign_key and
 * verify_minisign check a downloaded package against a minisign public key with libsodium's
 * Ed25519. The unnamed helpers parse versions and numeric identifiers, decode Base64 while
 * skipping whitespace, split text into non-empty lines, and accept a minisign file either as its
 * text or as Base64 of that text. comment_names_version ties a verified trusted comment to the
 * offered version.
 */
#include "release_check.h"

#include <sodium.h>

#include <charconv>
#include <vector>

namespace tulpor::host {

namespace {

// core holds major, minor and patch. pre holds the pre-release identifiers in order and is empty
// for a release.
struct Version {
  std::array<std::uint64_t, 3> core{};
  std::vector<std::string> pre;  // dot-separated pre-release identifiers
};

std::optional<std::uint64_t> number(std::string_view s) {
  // Only digits without a leading zero are accepted: "0" passes but "01" fails, and "rc" fails
  // because from_chars stops at the first non-digit.
  if (s.empty() || (s.size() > 1 && s[0] == '0'))
    return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Values past 2^64-1 and trailing characters such as "1a" are rejected.
  if (ec != std::errc() || end != s.data() + s.size())
    return std::nullopt;
  return v;
}

std::optional<Version> parse_version(std::string_view text) {
  // Worked example: "v1.2.3-rc.1+b.5" loses the 'v' and then "+b.5", leaving core "1.2.3" and pre
  // {"rc","1"}.
  if (!text.empty() && text[0] == 'v')
    text.remove_prefix(1);
  if (const auto plus = text.find('+'); plus != std::string_view::npos)
    text = text.substr(0, plus);
  Version v;
  std::string_view core = text;
  // Only the first dash splits the string, so "1.0.0-a-b" has the single identifier "a-b".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    core = text.substr(0, dash);
    std::string_view pre = text.substr(dash + 1);
    if (pre.empty())
      return std::nullopt;
    while (true) {
      const auto dot = pre.find('.');
      const std::string_view part = pre.substr(0, dot);
      // An empty identifier, as in "1.0.0-" or "1.0.0-rc..1", invalidates the whole version.
      if (part.empty())
        return std::nullopt;
      v.pre.emplace_back(part);
      if (dot == std::string_view::npos)
        break;
      pre.remove_prefix(dot + 1);
    }
  }
  for (std::size_t i = 0; i < 3; ++i) {
    const auto dot = core.find('.');
    if ((i < 2) != (dot != std::string_view::npos))
      return std::nullopt;
    const auto n = number(core.substr(0, dot));
    if (!n)
      return std::nullopt;
    v.core[i] = *n;
    core = i < 2 ? core.substr(dot + 1) : std::string_view();
  }
  return v;
}

// Orders two pre-release identifiers, returning -1, 0 or 1.
int compare_identifier(const std::string& a, const std::string& b) {
  const auto na = number(a), nb = number(b);
  if (na && nb)
    return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
  // When exactly one identifier is numeric, it ranks lower: "2" against "rc" gives -1. "01" is not
  // numeric by number(), so it is compared as text.
  if (na != nb && (na || nb))
    return na ? -1 : 1;  // numeric identifiers are older than alphanumeric ones
  // Two non-numeric identifiers are compared byte by byte.
  return a < b ? -1 : (a > b ? 1 : 0);
}

std::optional<std::vector<unsigned char>> base64(std::string_view text) {
  // An output as long as the input is always enough, because Base64 decodes to fewer bytes. The
  // buffer is trimmed to the decoded length after success.
  std::vector<unsigned char> out(text.size());
  std::size_t length = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

// Splits on '\n', strips one trailing '\r' and drops empty lines, so "a\r\n\r\nb" gives {"a","b"}.
// The views point into text, which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (!line.empty())
      out.push_back(line);
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// The text of a minisign file given either as itself or as Base64 of itself.
std::string file_text(std::string_view given) {
  // If the comment marker is present, the input is already the file. Otherwise a Base64 decode is
  // tried. If that does not reveal the marker either, the input is returned unchanged, which lets
  // a bare key line through.
  if (given.find("untrusted comment:") != std::string_view::npos)
    return std::string(given);
  const auto decoded = base64(given);
  std::string text = decoded ? std::string(decoded->begin(), decoded->end()) : std::string();
  return text.find("untrusted comment:") != std::string::npos ? text : std::string(given);
}

// A signature file's third line starts with this. The rest of the line is what the global
// signature covers.
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

}  // namespace

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
  const auto va = parse_version(a), vb = parse_version(b);
  if (!va || !vb)
    return std::nullopt;
  // std::array compares element by element, so 1.10.0 is newer than 1.9.9 because 10 > 9.
  if (va->core != vb->core)
    return va->core < vb->core ? -1 : 1;
  // A release ranks above any pre-release of the same core: 1.0.0 against 1.0.0-rc.1 gives 1. Two
  // releases give 0, because build metadata was dropped.
  if (va->pre.empty() || vb->pre.empty())
    return va->pre.empty() == vb->pre.empty() ? 0 : (va->pre.empty() ? 1 : -1);
  for (std::size_t i = 0; i < va->pre.size() && i < vb->pre.size(); ++i) {
    if (const int c = compare_identifier(va->pre[i], vb->pre[i]); c != 0)
      return c;
  }
  // When all shared identifiers are equal, the longer list is newer: "rc" is older than "rc.1".
  return va->pre.size() == vb->pre.size() ? 0 : (va->pre.size() < vb->pre.size() ? -1 : 1);
}

std::variant<std::optional<ReleaseOffer>, std::string> read_manifest(const nlohmann::json& m,
                                                                     std::string_view platform,
                                                                     std::string_view running) {
  if (!m.is_object() || !m.contains("version") || !m["version"].is_string())
    return std::string("Yangilanish ma'lumotida versiya yo'q");
  const std::string version = m["version"].get<std::string>();
  const auto newer = compare_versions(version, running);
  if (!newer)
    return "Yangilanish versiyasi noto'g'ri: " + version;
  // Equal or older versions give no offer rather than an error. The version is checked before the
  // platform entry, so an old manifest without this platform still yields nullopt.
  if (*newer <= 0)
    return std::optional<ReleaseOffer>();
  const nlohmann::json* entry = nullptr;
  // With a "platforms" key, the entry is looked up under the platform name; if that value is not
  // an object or lacks the name, entry stays null. Without the key, the manifest's top level is
  // itself the entry.
  if (m.contains("platforms")) {
    const auto& platforms = m["platforms"];
    if (platforms.is_object() && platforms.contains(std::string(platform)))
      entry = &platforms[std::string(platform)];
  } else {
    entry = &m;
  }
  if (entry == nullptr || !entry->is_object() || !entry->contains("url") ||
      !(*entry)["url"].is_string() || !entry->contains("signature") ||
      !(*entry)["signature"].is_string())
    return "Yangilanishda bu platforma uchun paket yo'q: " + std::string(platform);
  ReleaseOffer offer;
  offer.version = version;
  offer.url = (*entry)["url"].get<std::string>();
  offer.signature = (*entry)["signature"].get<std::string>();
  // rfind(prefix, 0) is a prefix test, and it is case-sensitive.
  if (offer.url.rfind("https://", 0) != 0 && offer.url.rfind("http://", 0) != 0)
    return "Yangilanish paketi manzili noto'g'ri: " + offer.url;
  if (entry->contains("size")) {
    const auto& size = (*entry)["size"];
    // Only a JSON integer greater than zero is accepted. Negative, fractional or string sizes
    // fail.
    if (!size.is_number_unsigned() || size.get<std::uint64_t>() == 0)
      return std::string("Yangilanish paketi hajmi noto'g'ri");
    offer.size = size.get<std::uint64_t>();
  }
  if (entry->contains("sha256")) {
    const auto& hash = (*entry)["sha256"];
    std::string hex = hash.is_string() ? hash.get<std::string>() : std::string();
    // Upper-case hex is folded to lower case, so the stored digest compares directly with
    // sha256_hex output. A non-string value becomes empty and fails the length test.
    for (char& c : hex)
      c = (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
    if (hex.size() != 64 || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
      return std::string("Yangilanish paketi xeshi noto'g'ri");
    offer.sha256 = hex;
  }
  // notes and pub_date are always read from the top level, even when a platform entry was used.
  if (m.contains("notes") && m["notes"].is_string())
    offer.notes = m["notes"].get<std::string>();
  if (m.contains("pub_date") && m["pub_date"].is_string())
    offer.pub_date = m["pub_date"].get<std::string>();
  return std::optional<ReleaseOffer>(std::move(offer));
}

std::variant<MinisignKey, std::string> parse_minisign_key(std::string_view text) {
  // sodium_init returns 1 when libsodium is already initialised, which passes; only a negative
  // result fails.
  if (sodium_init() < 0)
    return std::string("libsodium ishga tushmadi");
  const std::string file = file_text(text);
  const auto lines = lines_of(file);
  if (lines.empty())
    return std::string("Yangilanish kaliti bo'sh");
  // The key is taken from the last non-empty line, which skips a .pub file's comment line and also
  // fits a bare key line.
  const auto decoded = base64(lines.back());
  // The decoded key is the algorithm "Ed" (2 bytes), the key id (8 bytes) and the Ed25519 public
  // key (32 bytes): 42 bytes in all.
  if (!decoded || decoded->size() != 42 || (*decoded)[0] != 'E' || (*decoded)[1] != 'd')
    return std::string("Yangilanish kaliti minisign ochiq kaliti emas");
  MinisignKey key;
  std::copy(decoded->begin() + 2, decoded->begin() + 10, key.id.begin());
  std::copy(decoded->begin() + 10, decoded->end(), key.key.begin());
  return key;
}

std::optional<std::string> verify_minisign(const MinisignKey& key, std::string_view data,
                                           std::string_view signature,
                                           std::string* trusted_comment) {
  if (sodium_init() < 0)
    return "libsodium ishga tushmadi";
  const std::string file = file_text(signature);
  const auto lines = lines_of(file);
  // Exactly four non-empty lines are required: untrusted comment, signature, trusted comment and
  // global signature. The first line's content is not checked.
  if (lines.size() != 4 || lines[2].rfind(kTrustedPrefix, 0) != 0)
    return "Imzo fayli noto'g'ri";
  const auto sig = base64(lines[1]);
  const auto global = base64(lines[3]);
  // The signature line decodes to the algorithm (2 bytes), the key id (8 bytes) and the signature
  // (64 bytes), 74 in all. The global signature is a bare 64-byte signature.
  if (!sig || sig->size() != 74 || !global || global->size() != crypto_sign_BYTES)
    return "Imzo fayli noto'g'ri";
  const bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
  if (!prehashed && !((*sig)[0] == 'E' && (*sig)[1] == 'd'))
    return "Imzo algoritmi noma'lum";
  // Bytes 2 to 9 of the signature must equal the key's id.
  if (!std::equal(key.id.begin(), key.id.end(), sig->begin() + 2))
    return "Imzo boshqa kalit bilan qo'yilgan";
  const unsigned char* signature_bytes = sig->data() + 10;
  int verdict = 0;
  if (prehashed) {
    // Unkeyed BLAKE2b with the maximum 64-byte output; the signature is then checked over this
    // hash.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(),
                       reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr,
                       0);
    verdict =
        crypto_sign_verify_detached(signature_bytes, hash.data(), hash.size(), key.key.data());
  } else {
    verdict = crypto_sign_verify_detached(signature_bytes,
                                          reinterpret_cast<const unsigned char*>(data.data()),
                                          data.size(), key.key.data());
  }
  if (verdict != 0)
    return "Paket imzosi noto'g'ri";
  // The trusted comment is signed together with the signature.
  const std::string_view comment = lines[2].substr(kTrustedPrefix.size());
  // The global signature covers the 64 signature bytes followed by the comment text. Changing the
  // comment, or pairing it with another signature, fails here.
  std::vector<unsigned char> signed_comment(signature_bytes, signature_bytes + crypto_sign_BYTES);
  signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(),
                                  key.key.data()) != 0)
    return "Imzoning ishonchli izohi tasdiqlanmadi";
  // trusted_comment is written only after both checks pass.
  if (trusted_comment != nullptr)
    *trusted_comment = std::string(comment);
  return std::nullopt;
}

bool comment_names_version(std::string_view comment, std::string_view version) {
  // Consecutive separators produce empty words, so an empty version has to be refused first.
  if (version.empty())
    return false;
  while (!comment.empty()) {
    const auto space = comment.find_first_of(" \t");
    // Only whole words match: "tulpor-desktop 0.2.0" names "0.2.0" but not "0.2".
    if (comment.substr(0, space) == version)
      return true;
    if (space == std::string_view::npos)
      break;
    comment.remove_prefix(space + 1);
  }
  return false;
}

}  // namespace tulpor::host
