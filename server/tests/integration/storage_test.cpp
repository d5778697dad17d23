// The file storage service against the real binary with a 1 MB file limit: one clinic's files
// are out of every other clinic's reach, names cannot leave the storage folder, the limit is a
// clear 413 (announced or not), signed links open one object until they expire and nothing
// else, and removing objects never leaves a row without its file.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "demo_clinic.h"
#include "http_client.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

namespace fs = std::filesystem;
using boost::beast::http::verb;
using nlohmann::json;

constexpr const char* kBucket = "clinic-media";
constexpr std::size_t kLimit = 1024 * 1024;

class StorageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    copy_prepared_demo(data(), true);
    server_ = std::make_unique<ServerProcess>(
        data(), std::vector<std::string>{"--demo", "--max-file-mb", "1"});
    tokens_ = renew_demo_sessions(port());
    clinic_a_ = me(tokens_.at("receptionist"))["clinic_id"];
    owner_b_ = found_clinic(port(), "storage-b@example.com", "storage-b");
    clinic_b_ = me(owner_b_)["clinic_id"];
  }
  static void TearDownTestSuite() {
    server_.reset();
    dir_.reset();
  }

  static fs::path data() { return dir_->path() / "data"; }
  static std::uint16_t port() { return server_->port(); }
  static const std::string& token(const std::string& role) { return tokens_.at(role); }
  static json me(const std::string& bearer) {
    return call(port(), verb::get, "/api/v1/auth/me", nullptr, bearer).body;
  }

  static Response upload(const std::string& bearer, const std::string& name,
                         const std::string& bytes, const std::string& type = "text/plain",
                         Headers extra = {}, verb method = verb::post) {
    extra.emplace_back("Authorization", "Bearer " + bearer);
    extra.emplace_back("Content-Type", type);
    return fetch(port(), method, std::string("/storage/v1/object/") + kBucket + "/" + name, bytes,
                 extra);
  }
  static Reply json_call(const std::string& bearer, verb method, const std::string& path,
                         const json& body) {
    return call(port(), method, "/storage/v1" + path, body, bearer);
  }
  static Reply list(const std::string& bearer, const std::string& prefix) {
    return json_call(bearer, verb::post, std::string("/object/list/") + kBucket,
                     {{"prefix", prefix}, {"limit", 100}});
  }
  static Reply sign(const std::string& bearer, const std::string& name, json seconds = 60) {
    return json_call(bearer, verb::post, std::string("/object/sign/") + kBucket + "/" + name,
                     {{"expiresIn", seconds}});
  }
  static Response open_link(const std::string& signed_url) {
    return fetch(port(), verb::get, "/storage/v1" + signed_url);
  }
  static Reply remove(const std::string& bearer, const json& names) {
    return json_call(bearer, verb::delete_, std::string("/object/") + kBucket,
                     {{"prefixes", names}});
  }
  static std::string error_code(const Response& r) {
    return json::parse(r.body(), nullptr, false).value("error", json::object()).value("code", "");
  }
  static std::string error_code(const Reply& r) {
    return r.body.is_object() ? r.body["error"].value("code", "") : "";
  }
  static std::size_t files_under(const fs::path& dir) {
    std::size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      n += e.is_regular_file() ? 1 : 0;
    return n;
  }
  static std::string a(const std::string& rest) { return clinic_a_ + "/" + rest; }

  static inline std::unique_ptr<TempDir> dir_;
  static inline std::unique_ptr<ServerProcess> server_;
  static inline std::map<std::string, std::string> tokens_;
  static inline std::string clinic_a_, clinic_b_, owner_b_;
};

TEST_F(StorageTest, AnotherClinicReachesNothingOfThisClinicsFiles) {
  const std::string name = a("patients/p-cross/1-result.txt");
  ASSERT_EQ(upload(token("receptionist"), name, "clinic A only").result_int(), 200u);

  const std::string& b = owner_b_;
  EXPECT_EQ(list(b, a("patients/p-cross")).status, 403u);
  EXPECT_EQ(sign(b, name).status, 403u);
  EXPECT_EQ(fetch(port(), verb::get,
                  std::string("/storage/v1/object/authenticated/") + kBucket + "/" + name, {},
                  {{"Authorization", "Bearer " + b}})
                .result_int(),
            403u);
  EXPECT_EQ(remove(b, json::array({name})).status, 403u);
  EXPECT_EQ(upload(b, name, "overwrite", "text/plain", {{"x-upsert", "true"}}).result_int(), 403u);
  EXPECT_EQ(upload(b, name, "overwrite", "text/plain", {}, verb::put).result_int(), 403u);
  // A batch with one foreign name is refused whole.
  EXPECT_EQ(json_call(b, verb::post, std::string("/object/sign/") + kBucket,
                      {{"expiresIn", 60}, {"paths", {clinic_b_ + "/x/y.txt", name}}})
                .status,
            403u);
  // The top of the bucket shows each caller its own clinic's folder only.
  const auto top = list(b, "");
  ASSERT_EQ(top.status, 200u) << top.body;
  ASSERT_EQ(top.body.size(), 1u);
  EXPECT_EQ(top.body[0]["name"], clinic_b_);

  // Still there, unchanged, for its own clinic.
  const auto link = sign(token("receptionist"), name);
  ASSERT_EQ(link.status, 200u) << link.body;
  EXPECT_EQ(open_link(link.body["signedURL"]).body(), "clinic A only");

  // B keeps its own files, which A does not see.
  ASSERT_EQ(upload(b, clinic_b_ + "/patients/p-cross/1-result.txt", "clinic B").result_int(), 200u);
  EXPECT_EQ(list(token("receptionist"), clinic_b_ + "/patients/p-cross").status, 403u);
  const auto own = list(token("receptionist"), a("patients/p-cross"));
  ASSERT_EQ(own.status, 200u);
  ASSERT_EQ(own.body.size(), 1u);
  EXPECT_EQ(own.body[0]["metadata"]["size"], 13);
}

TEST_F(StorageTest, RightsOfTheBucketAndAnUnknownBucket) {
  const std::string name = a("patients/p-rights/1-a.txt");
  // The cashier sees patients but does not edit them: reads, no uploads or removals.
  EXPECT_EQ(upload(token("cashier"), name, "x").result_int(), 403u);
  ASSERT_EQ(upload(token("doctor"), name, "x").result_int(), 200u);
  EXPECT_EQ(list(token("cashier"), a("patients/p-rights")).status, 200u);
  EXPECT_EQ(remove(token("cashier"), json::array({name})).status, 403u);
  // No session: nothing, and the upload's body is not even read.
  EXPECT_EQ(fetch(port(), verb::post, std::string("/storage/v1/object/list/") + kBucket,
                  R"({"prefix":""})", {{"Content-Type", "application/json"}})
                .result_int(),
            401u);
  EXPECT_EQ(upload("not-a-token", name, "x").result_int(), 401u);
  EXPECT_EQ(fetch(port(), verb::post, "/storage/v1/object/no-such-bucket/" + a("x/y.txt"), "x",
                  {{"Authorization", "Bearer " + token("doctor")}})
                .result_int(),
            404u);
}

TEST_F(StorageTest, NamesThatWouldLeaveTheFolderAreRefusedAndWriteNothing) {
  const std::size_t before = files_under(data());
  const std::string cases[] = {
      a("../../outside.txt"),
      a("patients/%2e%2e/%2e%2e/outside.txt"),
      "..%2F..%2Foutside.txt",
      a("patients/./x.txt"),
      a("patients//x.txt"),
      a("patients/x%00y.txt"),
      a("patients/x%0Ay.txt"),
      a("patients/..%5C..%5Cx.txt"),
      a("patients/%2Fetc%2Fpasswd"),  // a "/" inside a segment becomes an empty segment
      a(std::string(300, 'a') + ".txt"),
      a(std::string(1100, 'a')),
      clinic_a_,  // the clinic folder itself is no file
  };
  for (const auto& name : cases) {
    const auto r = upload(token("doctor"), name, "escape");
    EXPECT_EQ(r.result_int(), 422u) << name << " " << r.body();
  }
  // A name in the bucket of another clinic id, or none, is refused as foreign.
  EXPECT_EQ(upload(token("doctor"), "outside.txt/x", "escape").result_int(), 403u);
  EXPECT_EQ(files_under(data()), before);
  EXPECT_FALSE(fs::exists(data() / "outside.txt"));
  EXPECT_FALSE(fs::exists(data().parent_path() / "outside.txt"));
  // Listing and signing judge their names the same way.
  EXPECT_EQ(list(token("doctor"), a("../")).status, 422u);
  EXPECT_EQ(sign(token("doctor"), a("x/../y.txt")).status, 422u);
}

TEST_F(StorageTest, TheFileLimitIsAClearRefusalEitherWayTheBodyComes) {
  const std::string at_limit(kLimit, 'a');
  ASSERT_EQ(
      upload(token("doctor"), a("big/1-at-limit.bin"), at_limit, "application/pdf").result_int(),
      200u);
  const auto over = upload(token("doctor"), a("big/2-over.bin"), at_limit + "b", "application/pdf");
  EXPECT_EQ(over.result_int(), 413u);
  const json err = json::parse(over.body())["error"];
  EXPECT_EQ(err["code"], "FILE_TOO_LARGE");
  EXPECT_EQ(err["message"], "Fayl juda katta: eng ko'pi 1 MB");
  EXPECT_EQ(err["details"]["limit_bytes"], kLimit);

  // Through a multipart body as the browser sends it.
  const std::string part =
      "--b1\r\nContent-Disposition: form-data; name=\"\"; filename=\"x.bin\"\r\n"
      "Content-Type: application/pdf\r\n\r\n" +
      at_limit + "b\r\n--b1--\r\n";
  EXPECT_EQ(upload(token("doctor"), a("big/3-over.bin"), part, "multipart/form-data; boundary=b1")
                .result_int(),
            413u);

  // An announced length far over the limit is refused from the header, before any body byte.
  {
    Connection c(port());
    c.send_raw("POST /storage/v1/object/clinic-media/" + a("big/4.bin") +
               " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token("doctor") +
               "\r\nContent-Type: application/pdf\r\nContent-Length: 50000000\r\n\r\n");
    const auto r = c.read();
    EXPECT_EQ(r.result_int(), 413u);
    EXPECT_EQ(error_code(r), "FILE_TOO_LARGE");
  }
  // A chunked body stops being read at the limit.
  {
    Connection c(port());
    std::string request = "POST /storage/v1/object/clinic-media/" + a("big/5.bin") +
                          " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token("doctor") +
                          "\r\nContent-Type: application/pdf\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string chunk(64 * 1024, 'c');
    for (int i = 0; i < 20; ++i)
      request += "10000\r\n" + chunk + "\r\n";
    request += "0\r\n\r\n";
    c.send_raw(request);
    const auto r = c.read();
    EXPECT_EQ(r.result_int(), 413u);
  }
  // Every other route keeps its 1 MiB limit.
  const auto json_body =
      fetch(port(), verb::post, "/api/v1/patients", std::string(kLimit + 10, ' '),
            {{"Authorization", "Bearer " + token("doctor")}, {"Content-Type", "application/json"}});
  EXPECT_EQ(json_body.result_int(), 413u);
  EXPECT_EQ(error_code(json_body), "PAYLOAD_TOO_LARGE");

  // Nothing of the refused uploads stays: no rows, nothing received left behind.
  const auto listed = list(token("doctor"), a("big"));
  ASSERT_EQ(listed.status, 200u);
  ASSERT_EQ(listed.body.size(), 1u);
  EXPECT_EQ(listed.body[0]["name"], "1-at-limit.bin");
  for (int i = 0; i < 50 && files_under(data() / "storage" / "incoming") > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(files_under(data() / "storage" / "incoming"), 0u);
}

TEST_F(StorageTest, SignedLinksOpenOneObjectUntilTheyExpire) {
  const std::string name = a("patients/p-link/1-scan.png");
  ASSERT_EQ(upload(token("doctor"), name, "PNG bytes", "image/png").result_int(), 200u);
  const auto link = sign(token("doctor"), name);
  ASSERT_EQ(link.status, 200u) << link.body;
  const std::string url = link.body["signedURL"];
  ASSERT_TRUE(url.starts_with(std::string("/object/sign/") + kBucket + "/" + name + "?token="));

  // No session needed; the bytes and type as uploaded.
  const auto opened = open_link(url);
  ASSERT_EQ(opened.result_int(), 200u);
  EXPECT_EQ(opened.body(), "PNG bytes");
  EXPECT_EQ(opened[boost::beast::http::field::content_type], "image/png");
  const auto as_download = open_link(url + "&download=natija.png");
  EXPECT_EQ(as_download[boost::beast::http::field::content_disposition],
            "attachment; filename*=UTF-8''natija.png");

  const std::string token_text = url.substr(url.find("?token=") + 7);
  std::string altered = token_text;
  altered.back() = altered.back() == 'A' ? 'B' : 'A';
  const std::string base = std::string("/object/sign/") + kBucket + "/";
  ASSERT_EQ(
      upload(token("doctor"), a("patients/p-link/2-other.png"), "other", "image/png").result_int(),
      200u);
  const std::string refused[] = {
      base + name,                        // no token
      base + name + "?token=" + altered,  // altered
      base + name + "?token=99999999999." + token_text.substr(token_text.find('.') + 1),
      base + a("patients/p-link/2-other.png") + "?token=" + token_text,  // another object
      base + a("patients/p-link/3-missing.png") + "?token=" + token_text,
      base + name + "?token=garbage",
  };
  for (const auto& target : refused) {
    const auto r = open_link(target);
    EXPECT_EQ(r.result_int(), 403u) << target;
    EXPECT_EQ(error_code(r), "INVALID_LINK") << target;
  }

  // Expiry: a one-second link stops working.
  const auto short_link = sign(token("doctor"), name, 1);
  ASSERT_EQ(short_link.status, 200u);
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  const auto expired = open_link(short_link.body["signedURL"]);
  EXPECT_EQ(expired.result_int(), 403u);
  EXPECT_EQ(error_code(expired), "LINK_EXPIRED");
  for (const json& bad : {json(0), json(-1), json(8 * 24 * 3600), json("60"), json(nullptr)})
    EXPECT_EQ(sign(token("doctor"), name, bad).status, 422u) << bad;

  // A file uploaded again at the same name is a new object: the old link does not open it.
  ASSERT_EQ(
      upload(token("doctor"), name, "PNG v2", "image/png", {{"x-upsert", "true"}}).result_int(),
      200u);
  EXPECT_EQ(open_link(url).result_int(), 403u);
  const auto fresh = sign(token("doctor"), name);
  EXPECT_EQ(open_link(fresh.body["signedURL"]).body(), "PNG v2");

  // Types a browser would run are handed out as opaque downloads.
  ASSERT_EQ(upload(token("doctor"), a("patients/p-link/4-page.html"), "<script>alert(1)</script>",
                   "text/html")
                .result_int(),
            200u);
  const auto html = open_link(
      sign(token("doctor"), a("patients/p-link/4-page.html")).body["signedURL"].get<std::string>());
  EXPECT_EQ(html[boost::beast::http::field::content_type], "application/octet-stream");
  EXPECT_TRUE(
      std::string(html[boost::beast::http::field::content_disposition]).starts_with("attachment"));
}

TEST_F(StorageTest, RemovingLeavesNoRowWithoutItsFileAndNoFileWithoutARow) {
  const std::string one = a("patients/p-rm/1-same.txt");
  const std::string two = a("patients/p-rm/2-same.txt");
  const std::string content = "the same bytes in two objects";
  ASSERT_EQ(upload(token("doctor"), one, content).result_int(), 200u);
  const auto dup = upload(token("doctor"), one, "again");
  EXPECT_EQ(dup.result_int(), 409u);
  EXPECT_EQ(error_code(dup), "DUPLICATE");
  ASSERT_EQ(upload(token("doctor"), two, content).result_int(), 200u);

  const fs::path objects = data() / "storage" / "objects";
  auto store = open_store(data());
  const auto sha_of = [&](const std::string& name) {
    auto s = store.prepare("SELECT sha256 FROM storage_objects WHERE name = ?1");
    s.bind(1, name);
    return s.step() ? s.column_text(0) : std::string();
  };
  const std::string sha = sha_of(one);
  ASSERT_EQ(sha, sha_of(two));  // one file for equal contents
  const fs::path file = objects / sha.substr(0, 2) / sha;
  ASSERT_TRUE(fs::exists(file));

  const auto first = remove(token("doctor"), json::array({one, a("patients/p-rm/none.txt")}));
  ASSERT_EQ(first.status, 200u) << first.body;
  ASSERT_EQ(first.body.size(), 1u);  // only what was there
  EXPECT_EQ(first.body[0]["name"], one);
  EXPECT_TRUE(fs::exists(file));  // the other object still names it
  EXPECT_EQ(open_link(sign(token("doctor"), two).body["signedURL"]).body(), content);

  ASSERT_EQ(remove(token("doctor"), json::array({two})).status, 200u);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(sign(token("doctor"), two).status, 404u);

  // Every row left names a file that is there, and every file is named by a row.
  auto rows = store.prepare("SELECT DISTINCT sha256 FROM storage_objects");
  std::set<std::string> named;
  while (rows.step()) {
    named.insert(rows.column_text(0));
    EXPECT_TRUE(fs::exists(objects / rows.column_text(0).substr(0, 2) / rows.column_text(0)));
  }
  for (const auto& e : fs::recursive_directory_iterator(objects)) {
    if (e.is_regular_file()) {
      EXPECT_TRUE(named.contains(e.path().filename().string())) << e.path();
    }
  }
  // The removal is in the clinic's log.
  auto logged = store.prepare(
      "SELECT COUNT(*) FROM audit_events WHERE action = 'storage.removed' AND resource_type = "
      "'storage_object' AND patient_id = 'p-rm'");
  ASSERT_TRUE(logged.step());
  EXPECT_EQ(logged.column_int(0), 2);
}

}  // namespace
}  // namespace tulpor::testing::clinic
