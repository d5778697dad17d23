// The file storage's pieces without a server: object names, signed links and the upload body
// reader (a multipart body read a window at a time, with delimiter-like bytes in the file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "auth/crypto.h"
#include "storage/object_names.h"
#include "storage/signed_links.h"
#include "storage/upload_body.h"

namespace tulpor::storage {
namespace {

namespace fs = std::filesystem;

// Accepted names return nullopt. A 255-byte segment passes and a 256-byte one is refused. "c1/"
// plus 1022 bytes is 1025 bytes, which is refused for going over 1024 in total.
TEST(StorageNamesTest, NamesThatCannotLeaveTheirFolder) {
  EXPECT_EQ(name_problem("c1/patients/p1/1a-scan.pdf"), std::nullopt);
  EXPECT_EQ(name_problem("c1/Rasm ko'rik.png"), std::nullopt);
  EXPECT_EQ(name_problem("c1/" + std::string(255, 'a')), std::nullopt);
  // The test only expects some problem for each entry, not which one. The NUL entry is built with
  // an explicit length of 6 so the NUL and the "b" after it stay in the string.
  const std::string refused[] = {
      "",
      "c1",  // no folder: the clinic segment alone
      "/c1/a.txt",
      "c1/a.txt/",
      "c1//a.txt",
      "c1/../c2/a.txt",
      "../c1/a.txt",
      "c1/./a.txt",
      "c1/..",
      "c1/a\\..\\b",
      "c1/a\nb",
      std::string("c1/a\0b", 6),
      "c1/a\x7f",
      "c1/\xff\xfe.txt",  // not UTF-8
      "c1/a?token=x",     // a link could not carry these as they are
      "c1/a#b",
      "c1/a%2e",
      "c1/" + std::string(256, 'a'),
      "c1/" + std::string(1022, 'a'),  // over 1024 bytes
  };
  // Streaming the name into the failure message shows which entry was let through.
  for (const auto& name : refused)
    EXPECT_NE(name_problem(name), std::nullopt) << name;

  // Unlike name_problem, which refused "c1/a.txt/", folder_problem accepts the empty folder and a
  // trailing slash.
  EXPECT_EQ(folder_problem(""), std::nullopt);
  EXPECT_EQ(folder_problem("c1/patients/p1/"), std::nullopt);
  EXPECT_NE(folder_problem("c1/../c2"), std::nullopt);
  // For "c1/patients/p1/a.pdf": the clinic is the first segment, the folder is everything before
  // the last slash without that slash, and the file name is the last segment.
  EXPECT_EQ(clinic_of("c1/patients/p1/a.pdf"), "c1");
  EXPECT_EQ(folder_of("c1/patients/p1/a.pdf"), "c1/patients/p1");
  EXPECT_EQ(file_name_of("c1/patients/p1/a.pdf"), "a.pdf");
  // Unknown buckets give a null pointer instead of rights.
  EXPECT_EQ(bucket_rights("nope"), nullptr);
  ASSERT_NE(bucket_rights("clinic-media"), nullptr);
}

// Expiry is exclusive. At now 999 the token is valid; at now 1000, equal to the expiry it was
// signed with, it is already expired.
TEST(StorageLinksTest, ALinkOpensOneObjectUntilItsExpiry) {
  const std::string key = "k1";
  const std::string token = sign_link(key, "clinic-media", "c1/a.pdf", "obj-1", 1000);
  EXPECT_EQ(check_link(key, token, "clinic-media", "c1/a.pdf", "obj-1", 999), LinkCheck::Valid);
  EXPECT_EQ(check_link(key, token, "clinic-media", "c1/a.pdf", "obj-1", 1000), LinkCheck::Expired);

  struct Case {
    std::string token, bucket, name, id, key;
    LinkCheck expected;
  };
  // Flipping between 'A' and 'B' always changes the last character, whatever it was.
  std::string altered = token;
  altered.back() = altered.back() == 'A' ? 'B' : 'A';
  // This keeps everything after the first dot and puts a later number before it. The expected
  // Forged shows the leading expiry is covered by the signature, so it cannot be extended.
  const std::string later = "999999." + token.substr(token.find('.') + 1);  // expiry moved on
  // Each case is checked at now 10, well before expiry 1000. So only the signature or the token's
  // shape decides. Malformed is for tokens that don't parse (empty, no dot, negative or non-digit
  // expiry); Forged is for tokens that parse but don't match.
  const Case cases[] = {
      {token, "clinic-media", "c1/b.pdf", "obj-1", key, LinkCheck::Forged},  // another name
      {token, "staff-files", "c1/a.pdf", "obj-1", key, LinkCheck::Forged},   // another bucket
      {token, "clinic-media", "c1/a.pdf", "obj-2", key, LinkCheck::Forged},  // a newer upload
      {token, "clinic-media", "c1/a.pdf", "obj-1", "k2", LinkCheck::Forged},
      {altered, "clinic-media", "c1/a.pdf", "obj-1", key, LinkCheck::Forged},
      {later, "clinic-media", "c1/a.pdf", "obj-1", key, LinkCheck::Forged},
      {"", "clinic-media", "c1/a.pdf", "obj-1", key, LinkCheck::Malformed},
      {"abc", "clinic-media", "c1/a.pdf", "obj-1", key, LinkCheck::Malformed},
      {"-5." + token.substr(token.find('.') + 1), "clinic-media", "c1/a.pdf", "obj-1", key,
       LinkCheck::Malformed},
      {"12x.abc", "clinic-media", "c1/a.pdf", "obj-1", key, LinkCheck::Malformed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_link(c.key, c.token, c.bucket, c.name, c.id, 10), c.expected)
        << c.token << " " << c.name;
  }
}

// Each test gets a fresh temp folder, removed afterwards. The counter n_ gives every body and
// output file a distinct name within a test.
class UploadBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps concurrent test runs from sharing a folder.
    dir_ = fs::temp_directory_path() / ("tulpor-upload-" + tulpor::auth::random_token(8));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& bytes) {
    const fs::path p = dir_ / ("body-" + std::to_string(n_++));
    // Binary mode keeps "\r\n" unchanged. The temporary stream is flushed and closed at the end of
    // the statement, before the path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path out() { return dir_ / ("out-" + std::to_string(n_++)); }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string out(static_cast<std::size_t>(fs::file_size(p)), '\0');
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    return out;
  }
  // The body's first part is a plain field ("cacheControl" = 3600) and the second is the file,
  // with an empty field name. So the reader has to skip a non-file part to find the file.
  static std::string multipart(const std::string& boundary, const std::string& file,
                               const std::string& type = "image/png") {
    return "--" + boundary +
           "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n--" +
           boundary + "\r\nContent-Disposition: form-data; name=\"\"; filename=\"scan.png\"\r\n" +
           "Content-Type: " + type + "\r\n\r\n" + file + "\r\n--" + boundary + "--\r\n";
  }

  fs::path dir_;
  int n_ = 0;
};

TEST_F(UploadBodyTest, TakesTheFilePartOfAMultipartBodyExactly) {
  const std::string boundary = "----formdata-undici-0123456789";
  // Bytes that look like the delimiter, a line break before the boundary without its dashes,
  // and a size that puts them across the reader's 64 KiB windows.
  std::string file(200 * 1024, '\0');
  // Each byte is (i * 131) % 251, so values run 0 to 250. That range includes CR, LF and '-', so
  // the payload is not uniform.
  for (std::size_t i = 0; i < file.size(); ++i)
    file[i] = static_cast<char>((i * 131) % 251);
  // near is a full delimiter except that its last boundary character is 'x'. It matches every byte
  // but the final one.
  const std::string near = "\r\n--" + boundary.substr(0, boundary.size() - 1) + "x";
  // These offsets are within the file payload; the body puts the first part and headers before it.
  // The near-delimiter starts at 65533, so it runs across the 64 KiB mark.
  file.replace(64 * 1024 - 3, near.size(), near);
  file.replace(128 * 1024 - 10, 4, "\r\n--");
  // The real delimiter "\r\n--" + boundary follows directly. The reader must not treat this
  // trailing "\r\n-" as the start of the end.
  file += "\r\n-";  // the file's own end looks like the start of a delimiter

  const fs::path o = out();
  // The limit equals the payload size, so a file exactly at the limit has to be accepted.
  const UploadedFile got =
      extract_upload(write(multipart(boundary, file)), "multipart/form-data; boundary=" + boundary,
                     o, file.size());
  EXPECT_EQ(read(o), file);
  EXPECT_EQ(got.size, file.size());
  EXPECT_EQ(got.sha256, tulpor::auth::sha256_hex(file));
  EXPECT_EQ(got.content_type, "image/png");

  // A quoted boundary, and a raw body with its own type.
  const fs::path o2 = out();
  // Media type and parameter case are ignored and the boundary value may be quoted. Content type
  // still comes from the file part's own header.
  EXPECT_EQ(
      extract_upload(write(multipart("b1", "hi")), "Multipart/Form-Data; boundary=\"b1\"", o2, 10)
          .content_type,
      "image/png");
  EXPECT_EQ(read(o2), "hi");
  const fs::path o3 = out();
  // A non-multipart body is taken whole as the file. The type keeps only "type/subtype", without
  // parameters.
  const auto raw = extract_upload(write("plain text"), "text/plain;charset=UTF-8", o3, 100);
  EXPECT_EQ(raw.content_type, "text/plain");
  EXPECT_EQ(read(o3), "plain text");
  // An empty body is accepted. With no type given, the result falls back to
  // application/octet-stream.
  EXPECT_EQ(extract_upload(write(""), "", out(), 100).content_type, "application/octet-stream");
}

TEST_F(UploadBodyTest, RefusesOverLimitAndUnreadableBodies) {
  // Any UploadError other than TooLarge counts as malformed. Any other exception escapes and fails
  // the test.
  const auto kind_of = [&](const std::string& body, const std::string& type, std::uint64_t max) {
    try {
      extract_upload(write(body), type, out(), max);
    } catch (const UploadError& e) {
      return e.kind() == UploadError::Kind::TooLarge ? std::string("too large")
                                                     : std::string("malformed");
    }
    return std::string("taken");
  };
  const std::string mp = "multipart/form-data; boundary=b1";
  EXPECT_EQ(kind_of(std::string(10, 'x'), "application/pdf", 10), "taken");
  EXPECT_EQ(kind_of(std::string(11, 'x'), "application/pdf", 10), "too large");
  // The limit applies to the file payload, not the body. A body far over 10 bytes is taken when
  // its file is 10 bytes.
  EXPECT_EQ(kind_of(multipart("b1", std::string(10, 'x')), mp, 10), "taken");
  EXPECT_EQ(kind_of(multipart("b1", std::string(11, 'x')), mp, 10), "too large");
  // multipart("b1", "x") reaches its file part's Content-Disposition line at byte 73. The 120-byte
  // cut therefore ends inside that header.
  const std::string cases[] = {
      "",                                                                       // nothing
      "--b1\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--b1--",  // no file
      multipart("b1", "x").substr(0, 120),                                      // cut short
      "garbage" + multipart("b1", "x"),                                         // no first boundary
      "--b1\r\nContent-Type: text/plain\r\n\r\nx\r\n--b1--",                    // part without name
      "--b1\r\nContent-Disposition: form-data; name=\"\"; filename=\"a\"\r\n\r\nx\r\n--b1\r\n"
      "Content-Disposition: form-data; name=\"\"; filename=\"b\"\r\n\r\ny\r\n--b1--",  // two
  };
  for (const auto& body : cases)
    EXPECT_EQ(kind_of(body, mp, 100), "malformed") << body;
  EXPECT_EQ(kind_of(multipart("b1", "x"), "multipart/form-data", 100), "malformed");  // no boundary
}

// The type is lower-cased and parameters are dropped. Anything with a line break, no slash or an
// empty type part becomes "".
TEST(StorageContentTypeTest, KeepsOnlySaneMediaTypes) {
  EXPECT_EQ(clean_content_type("Image/PNG; q=1"), "image/png");
  EXPECT_EQ(clean_content_type("application/vnd.ms-excel"), "application/vnd.ms-excel");
  EXPECT_EQ(clean_content_type("text/html\r\nX-Evil: 1"), "");
  EXPECT_EQ(clean_content_type("nonsense"), "");
  EXPECT_EQ(clean_content_type("/png"), "");
}

}  // namespace
}  // namespace tulpor::storage
