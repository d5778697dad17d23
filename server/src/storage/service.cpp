/*
 * Implements the storage HTTP API: upload, list, sign links, download and remove objects kept as
 * rows in storage_objects, with their bytes in a FileStore. Each session handler checks the
 * bucket's right and that the name's first segment is the caller's clinic before it touches data;
 * signed-link downloads skip the session and rely on the link's MAC. Uploads and removals hold the
 * FileStore's changes() mutex across the file move, the row transaction and the file drops. A
 * hash's file is dropped only after a separate query finds that no row names it.
 */
#include "storage/service.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>

#include "api/middleware.h"
#include "audit/audit.h"
#include "auth/crypto.h"
#include "auth/service.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"
#include "http/query.h"
#include "storage/object_names.h"
#include "storage/signed_links.h"
#include "storage/upload_body.h"

namespace tulpor::storage {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;
using tulpor::http::Verb;

constexpr const char* kNoBucket = "Bunday fayl ombori yo'q";
constexpr const char* kOtherClinic = "Bu fayl boshqa klinikaga tegishli";
constexpr const char* kNotFound = "Fayl topilmadi";
constexpr const char* kExists = "Bu nomli fayl allaqachon bor";
constexpr const char* kBadLink = "Havola noto'g'ri";
constexpr const char* kLinkExpired = "Havolaning muddati tugagan";
constexpr const char* kBadUpload = "Yuborilgan faylni o'qib bo'lmadi";
constexpr std::size_t kMaxListLimit = 1000;
constexpr std::size_t kMaxNamesPerRequest = 1000;

// A route's bucket and name together with the bucket's rights, built only after both pass
// validation.
struct Target {
  std::string bucket;
  std::string name;
  const BucketRights* rights = nullptr;
};

const BucketRights& rights_of(std::string_view bucket) {
  const BucketRights* rights = bucket_rights(bucket);
  if (!rights)
    throw ApiError(404, "BUCKET_NOT_FOUND", kNoBucket);
  return *rights;
}

void check_name(std::string_view name, const char* field = "name") {
  if (auto problem = name_problem(name))
    throw ApiError::validation({{field, {*problem}}});
}

// The caller may read (or change) the bucket's objects of its own clinic only.
void check_access(const tulpor::auth::Principal& who, const BucketRights& rights, bool write,
                  std::string_view name) {
  // The right is checked first, so without it the answer is a plain 403 whatever the name. The
  // clinic segment is then compared with the caller's clinic id, which must be set; every route
  // guarantees this by wrapping its handler in member().
  if (!who.can(write ? rights.write : rights.read))
    throw ApiError::forbidden();
  if (clinic_of(name) != *who.clinic_id)
    throw ApiError(403, "OTHER_CLINIC", kOtherClinic);
}

// An unknown bucket is reported before a bad name, and a bad name before any rights check.
Target target_of(const RequestContext& ctx, bool write) {
  Target t{ctx.param("bucket"), ctx.param("name"), nullptr};
  t.rights = &rights_of(t.bucket);
  check_name(t.name);
  check_access(tulpor::api::principal(ctx), *t.rights, write, t.name);
  return t;
}

// A route of the clinic's own files: the caller must belong to a clinic.
tulpor::http::Handler member(tulpor::http::Handler handler) {
  // The storage handlers dereference clinic_id and rely on this check having refused a principal
  // without one.
  return [handler = std::move(handler)](RequestContext& ctx) {
    if (!tulpor::api::principal(ctx).clinic_id)
      throw ApiError::forbidden();
    return handler(ctx);
  };
}

// An empty body counts as {}, so optional fields take their defaults; JSON that is not an object
// is refused.
json parse_body(const RequestContext& ctx) {
  if (ctx.raw_body.empty())
    return json::object();
  json body = json::parse(ctx.raw_body, nullptr, false);
  if (body.is_discarded() || !body.is_object())
    throw ApiError::invalid_json();
  return body;
}

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct Row {
  std::string id;
  std::string name;
  std::string sha256;
  std::int64_t size = 0;
  std::string mime_type;
  std::string created_at;
  std::string updated_at;
};

constexpr const char* kRowColumns = "id, name, sha256, size, mime_type, created_at, updated_at";

// The column order follows kRowColumns, so any query read with row_of must select exactly those
// columns in that order.
Row row_of(tulpor::db::Statement& s) {
  return {s.column_text(0), s.column_text(1), s.column_text(2), s.column_int(3),
          s.column_text(4), s.column_text(5), s.column_text(6)};
}

// The object by bucket and name; `clinic` empty: any clinic's (a signed link carries no session,
// and its MAC covers the name, whose first segment is the clinic).
std::optional<Row> find_row(tulpor::db::Connection& c, std::string_view clinic,
                            std::string_view bucket, std::string_view name) {
  // A null ?3 (an empty clinic) turns off the clinic condition; a non-empty clinic must also match
  // clinic_id.
  auto s = c.prepare(std::string("SELECT ") + kRowColumns +
                     " FROM storage_objects WHERE bucket = ?1 AND name = ?2 AND "
                     "(CAST(?3 AS TEXT) IS NULL OR clinic_id = ?3)");
  s.bind(1, bucket).bind(2, name);
  s.bind_optional(3, clinic.empty() ? std::nullopt : std::optional<std::string>(clinic));
  if (!s.step())
    return std::nullopt;
  return row_of(s);
}

// Checks whether any row, in any clinic or bucket, still names the hash; the same content uploaded
// elsewhere keeps the file alive.
bool referenced(tulpor::db::Database& db, std::string_view sha256) {
  return db.read([&](tulpor::db::Connection& c) {
    auto s = c.prepare("SELECT 1 FROM storage_objects WHERE sha256 = ?1 LIMIT 1");
    s.bind(1, sha256);
    return s.step();
  });
}

// A patient's files live under "<clinic>/patients/<patient id>/": their log lines name the
// patient.
std::optional<std::string> patient_of(std::string_view name) {
  // For "c1/patients/p9/x.png" the text after "patients/" is "p9/x.png" and the patient is "p9";
  // "c1/patients/x.png" has no further slash and names no patient.
  const auto first = name.find('/');
  std::string_view rest = name.substr(first + 1);
  if (!rest.starts_with("patients/"))
    return std::nullopt;
  rest.remove_prefix(9);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos || slash == 0)
    return std::nullopt;
  return std::string(rest.substr(0, slash));
}

// Shapes a row like the storage client's object record; Row has no access time, so
// last_accessed_at repeats updated_at, and the eTag is the quoted content hash.
json object_json(const Row& row, std::string_view bucket) {
  return {{"id", row.id},
          {"name", row.name},
          {"bucket_id", bucket},
          {"created_at", row.created_at},
          {"updated_at", row.updated_at},
          {"last_accessed_at", row.updated_at},
          {"metadata",
           {{"eTag", "\"" + row.sha256 + "\""},
            {"size", row.size},
            {"mimetype", row.mime_type},
            {"cacheControl", "no-store"},
            {"lastModified", row.updated_at},
            {"contentLength", row.size},
            {"httpStatusCode", 200}}}};
}

void record(tulpor::db::Connection& c, const tulpor::auth::Principal& who, std::string action,
            std::string summary, const Row& row, std::string_view bucket, bool removed) {
  // An upload or replace puts the object in the entry's after side and a removal puts it in
  // before, leaving the other side null.
  const json shown = {
      {"bucket", bucket}, {"name", row.name}, {"size", row.size}, {"mime_type", row.mime_type}};
  tulpor::audit::record(c, {.clinic_id = *who.clinic_id,
                            .actor = tulpor::audit::actor_of(c, who),
                            .action = std::move(action),
                            .resource_type = "storage_object",
                            .resource_id = row.id,
                            .patient_id = patient_of(row.name),
                            .summary = std::move(summary),
                            .before = removed ? shown : json(nullptr),
                            .after = removed ? json(nullptr) : shown,
                            .metadata = nullptr});
}

// Types a browser shows without running anything of the file's own; everything else is handed
// out as a download of opaque bytes.
bool shown_inline(std::string_view mime) {
  return mime == "image/png" || mime == "image/jpeg" || mime == "image/gif" ||
         mime == "image/webp" || mime == "application/pdf" || mime == "text/plain";
}

// Encodes text for a filename* parameter: unreserved ASCII stays as it is and every other byte
// becomes %XX, so "ä" (UTF-8 C3 A4) becomes "%C3%A4".
std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
        c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

Response file_response(const FileStore& files, const Row& row, const RequestContext& ctx) {
  // The whole file is read into the body with the size taken from the row; a file shorter than
  // that raises an error instead of sending a truncated response.
  std::ifstream in(files.path_of(row.sha256), std::ios::binary);
  if (!in)
    throw std::runtime_error("a stored object's file cannot be read");
  Response r;
  r.body.resize(static_cast<std::size_t>(row.size));
  in.read(r.body.data(), row.size);
  if (in.gcount() != row.size)
    throw std::runtime_error("a stored object's file is shorter than its row says");
  // A type outside the inline list goes out as application/octet-stream and always as an
  // attachment, whatever the row's MIME type.
  const bool inline_ok = shown_inline(row.mime_type);
  r.content_type = inline_ok ? row.mime_type : "application/octet-stream";
  const auto download = ctx.query.get("download");
  // A non-empty ?download= names the saved file, while a bare ?download still forces an attachment
  // but keeps the object's own file name.
  const std::string file_name =
      download && !download->empty() ? std::string(*download) : std::string(file_name_of(row.name));
  if (inline_ok && !download) {
    r.header("Content-Disposition", "inline");
  } else {
    r.header("Content-Disposition", "attachment; filename*=UTF-8''" + percent_encode(file_name));
  }
  // A shown file is a document of this origin: it may show itself and nothing else.
  if (row.mime_type != "application/pdf")
    r.header("Content-Security-Policy",
             "sandbox; default-src 'none'; img-src 'self'; "
             "style-src 'unsafe-inline'");
  // Objects with the same bytes share the same ETag.
  r.header("ETag", "\"" + row.sha256 + "\"");
  return r;
}

// Accepts only an integer from 1 to kMaxLinkSeconds; a missing field, a fraction or a string gets
// the same message.
std::int64_t expires_in(const json& body, const char* field = "expiresIn") {
  const auto it = body.find(field);
  if (it == body.end() || !it->is_number_integer() || it->get<std::int64_t>() < 1 ||
      it->get<std::int64_t>() > kMaxLinkSeconds)
    throw ApiError::validation(
        {{field, {"Muddat 1 soniyadan " + std::to_string(kMaxLinkSeconds) + " soniyagacha"}}});
  return it->get<std::int64_t>();
}

}  // namespace

// The link key is an HMAC-SHA256 over the signing key and a fixed label, so link tokens are not
// signed with the signing key as it is.
std::string link_key_from(std::string_view signing_key) {
  return tulpor::auth::hmac_sha256(signing_key, "tulpor storage links");
}

// Constructing files_ creates the storage folders and empties incoming/.
Service::Service(tulpor::db::Database& db, tulpor::auth::AuthService& auth, Settings settings)
    : db_(db), auth_(auth), settings_(std::move(settings)), files_(settings_.root) {}

// Picks out the requests whose body is an upload. "/storage/v1/object/clinic-media/c1/a.png"
// matches, because its first segment is a known bucket and text follows the slash;
// "/storage/v1/object/clinic-media/" does not, and neither does the list route
// "/storage/v1/object/list/clinic-media", because "list" is no bucket.
bool Service::handles(Verb method, std::string_view path) const {
  if (method != Verb::post && method != Verb::put)
    return false;
  constexpr std::string_view kObjects = "/storage/v1/object/";
  if (!path.starts_with(kObjects))
    return false;
  path.remove_prefix(kObjects.size());
  const auto slash = path.find('/');
  return slash != std::string_view::npos && slash + 1 < path.size() &&
         bucket_rights(tulpor::http::percent_decode(path.substr(0, slash))) != nullptr;
}

std::optional<ApiError> Service::admit(Verb method, std::string_view path,
                                       const tulpor::http::Headers& headers) const {
  // The checks of the upload itself, on the header alone: the route's own middleware and
  // handler make them again with the body.
  RequestContext ctx;
  // This context has no body and no route parameters, so the check below takes the bucket and name
  // from the path itself.
  ctx.method = method;
  ctx.path = std::string(path);
  ctx.headers = &headers;
  try {
    const auto check = [](RequestContext& c) {
      const auto& who = tulpor::api::principal(c);
      std::string_view rest = c.path;
      rest.remove_prefix(std::string_view("/storage/v1/object/").size());
      const auto slash = rest.find('/');
      const std::string bucket = tulpor::http::percent_decode(rest.substr(0, slash));
      std::string name;
      std::string_view segments = rest.substr(slash + 1);
      // Each segment is percent-decoded on its own, and the segments are joined again with "/".
      while (true) {
        const auto next = segments.find('/');
        name += tulpor::http::percent_decode(segments.substr(0, next));
        if (next == std::string_view::npos)
          break;
        name += '/';
        segments.remove_prefix(next + 1);
      }
      check_name(name);
      check_access(who, rights_of(bucket), true, name);
      return Response::no_content();
    };
    // Runs the same auth middleware and member() wrapper as the route, with a check that returns
    // no content when everything passes; any ApiError thrown on the way becomes the refusal.
    tulpor::api::require_auth(auth_)(ctx, member(check));
  } catch (const ApiError& e) {
    return e;
  } catch (const std::exception& e) {
    std::cerr << "tulpor-server: error admitting an upload: " << e.what() << std::endl;
    return ApiError::internal();
  }
  return std::nullopt;
}

std::uint64_t Service::max_body_bytes() const {
  return settings_.max_file_bytes + 64 * 1024;  // room for a multipart body's own lines
}

ApiError Service::too_large() const {
  // Whole megabytes are shown when the limit is at least 1 MiB, otherwise bytes: 5 MiB gives "5
  // MB", 1.5 MiB rounds down to "1 MB", and 500000 gives "500000 bayt".
  const std::uint64_t mb = settings_.max_file_bytes / (1024 * 1024);
  return ApiError(
      413, "FILE_TOO_LARGE",
      mb > 0 ? "Fayl juda katta: eng ko'pi " + std::to_string(mb) + " MB"
             : "Fayl juda katta: eng ko'pi " + std::to_string(settings_.max_file_bytes) + " bayt",
      json{{"limit_bytes", settings_.max_file_bytes}});
}

Response Service::upload(RequestContext& ctx, bool replace) const {
  const auto& who = tulpor::api::principal(ctx);
  const Target t = target_of(ctx, true);
  // The body must have been spooled to a file; an empty path means there is nothing to read.
  const std::string& body_file = tulpor::http::spooled_body_file();
  if (body_file.empty())
    throw ApiError::bad_request(kBadUpload);
  const fs::path staged = files_.new_incoming();
  // Removes the staged file on every exit; once keep() has renamed or deleted it, the removal
  // fails quietly through the error code.
  struct Remove {
    fs::path path;
    ~Remove() {
      std::error_code ec;
      fs::remove(path, ec);
    }
  } cleanup{staged};
  UploadedFile file;
  try {
    file = extract_upload(body_file, ctx.header("Content-Type"), staged, settings_.max_file_bytes);
  } catch (const UploadError& e) {
    if (e.kind() == UploadError::Kind::TooLarge)
      throw too_large();
    throw ApiError::bad_request(kBadUpload);
  }
  std::string upsert(ctx.header("x-upsert"));
  std::transform(upsert.begin(), upsert.end(), upsert.begin(), ::tolower);
  // PUT always replaces; POST replaces only when x-upsert is "true", in any letter case.
  const bool overwrite = replace || upsert == "true";

  Row row{tulpor::auth::new_uuid(), t.name, file.sha256, static_cast<std::int64_t>(file.size),
          file.content_type,        "",     ""};
  std::optional<std::string> old_sha;
  // The lock is held from placing the file, through the row transaction, to the drops at the end,
  // so a concurrent removal cannot delete this hash's file between keep() and the commit of the
  // row that names it.
  std::lock_guard lock(files_.changes());
  // The file is placed before any row names it, so a committed row never names a missing file; if
  // the transaction fails, the file is dropped again unless another row already names the same
  // hash.
  files_.keep(staged, file.sha256);
  try {
    db_.write([&](tulpor::db::Connection& c) {
      tulpor::db::Transaction tx(c);
      // Reset at the start of the transaction body because db_.write may run it again; only the
      // value from the committed run is used.
      old_sha.reset();
      const std::string now = tulpor::auth::iso_now();
      row.updated_at = now;
      const auto existing = find_row(c, *who.clinic_id, t.bucket, t.name);
      if (existing) {
        if (!overwrite)
          throw ApiError(409, "DUPLICATE", kExists);
        // A new id: links signed for the former file do not open this one.
        row.created_at = existing->created_at;
        // Matched by clinic and the id found above, so exactly that row takes the new id and
        // content.
        auto s = c.prepare(
            "UPDATE storage_objects SET id = ?3, sha256 = ?4, size = ?5, mime_type = ?6, "
            "owner_id = ?7, updated_at = ?8 WHERE clinic_id = ?1 AND id = ?2");
        s.bind(1, *who.clinic_id).bind(2, existing->id).bind(3, row.id).bind(4, row.sha256);
        s.bind(5, row.size).bind(6, row.mime_type).bind(7, who.user_id).bind(8, now);
        s.step();
        old_sha = existing->sha256;
      } else {
        // PUT only replaces, so a missing object is a 404, and the catch below drops the file just
        // placed if nothing names it.
        if (replace)
          throw ApiError(404, "NOT_FOUND", kNotFound);
        row.created_at = now;
        auto s = c.prepare(
            "INSERT INTO storage_objects (id, clinic_id, bucket, name, folder, sha256, size, "
            "mime_type, owner_id, created_at, updated_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10)");
        s.bind(1, row.id).bind(2, *who.clinic_id).bind(3, t.bucket).bind(4, t.name);
        s.bind(5, folder_of(t.name)).bind(6, row.sha256).bind(7, row.size);
        s.bind(8, row.mime_type).bind(9, who.user_id).bind(10, now);
        s.step();
      }
      record(c, who, existing ? "storage.replaced" : "storage.uploaded",
             existing ? "Fayl almashtirildi" : "Fayl yuklandi", row, t.bucket, false);
      tx.commit();
    });
  } catch (const tulpor::db::DbError& e) {
    // Cleanup runs before the rethrow, and the new file stays only if some other row already names
    // its hash.
    if (!referenced(db_, file.sha256))
      files_.drop(file.sha256);
    if (e.kind() == tulpor::db::ErrorKind::Constraint)
      throw ApiError(409, "DUPLICATE", kExists);  // the same name, uploaded at the same moment
    throw;
  } catch (...) {
    if (!referenced(db_, file.sha256))
      files_.drop(file.sha256);
    throw;
  }
  // The replaced content's file goes only if it differs from the new one and no row, in any
  // clinic, still names it.
  if (old_sha && *old_sha != file.sha256 && !referenced(db_, *old_sha))
    files_.drop(*old_sha);
  // Key is "<bucket>/<name>", for example "clinic-media/c1/a.png".
  return Response::json({{"Id", row.id}, {"Key", t.bucket + "/" + t.name}});
}

Response Service::list(RequestContext& ctx) const {
  const auto& who = tulpor::api::principal(ctx);
  const std::string bucket = ctx.param("bucket");
  const BucketRights& rights = rights_of(bucket);
  if (!who.can(rights.read))
    throw ApiError::forbidden();
  const json body = parse_body(ctx);
  const auto text_field = [&](const char* key, std::size_t max) -> std::string {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
      return {};
    if (!it->is_string() || it->get_ref<const std::string&>().size() > max)
      throw ApiError::validation({{key, {"Qiymat noto'g'ri"}}});
    return it->get<std::string>();
  };
  const auto int_field = [&](const char* key, std::int64_t fallback, std::int64_t max) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
      return fallback;
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > max)
      throw ApiError::validation({{key, {"Qiymat 0 dan " + std::to_string(max) + " gacha"}}});
    return it->get<std::int64_t>();
  };
  // Up to kMaxNameBytes + 1 bytes are accepted here; after slashes are stripped from both ends,
  // folder_problem applies the 1024-byte limit.
  std::string folder = text_field("prefix", kMaxNameBytes + 1);
  while (!folder.empty() && folder.back() == '/')
    folder.pop_back();
  while (!folder.empty() && folder.front() == '/')
    folder.erase(0, 1);
  if (auto problem = folder_problem(folder))
    throw ApiError::validation({{"prefix", {*problem}}});
  const std::int64_t limit = int_field("limit", 100, kMaxListLimit);
  const std::int64_t offset = int_field("offset", 0, 1'000'000);
  const std::string search = text_field("search", kMaxSegmentBytes);
  std::string column = "name";
  std::string order = "ASC";
  // Only these four columns are accepted, and last_accessed_at sorts by updated_at; column and
  // order always come from fixed choices, so splicing them into the SQL below adds no caller text.
  if (const auto sort = body.find("sortBy"); sort != body.end() && sort->is_object()) {
    const std::string c = sort->value("column", std::string("name"));
    const std::string o = sort->value("order", std::string("asc"));
    if (c != "name" && c != "created_at" && c != "updated_at" && c != "last_accessed_at")
      throw ApiError::validation({{"sortBy", {"Saralash ustuni noto'g'ri"}}});
    column = c == "last_accessed_at" ? "updated_at" : c;
    if (o != "asc" && o != "desc")
      throw ApiError::validation({{"sortBy", {"Saralash tartibi noto'g'ri"}}});
    order = o == "desc" ? "DESC" : "ASC";
  }

  const auto folder_json = [](std::string name) {
    return json{{"name", std::move(name)},     {"id", nullptr},
                {"updated_at", nullptr},       {"created_at", nullptr},
                {"last_accessed_at", nullptr}, {"metadata", nullptr}};
  };
  json out = json::array();
  // The bucket's top holds one folder per clinic; the caller sees its own.
  if (folder.empty()) {
    if (offset == 0 && limit > 0)
      out.push_back(folder_json(*who.clinic_id));
    return Response::json(out);
  }
  // A prefix "c2/x" from a caller of clinic c1 is refused here, before any query.
  if (clinic_of(folder) != *who.clinic_id)
    throw ApiError(403, "OTHER_CLINIC", kOtherClinic);

  db_.read([&](tulpor::db::Connection& c) {
    // Folders first (on the first page): the next segment of every deeper object's folder.
    if (offset == 0) {
      auto s = c.prepare(
          "SELECT DISTINCT folder FROM storage_objects WHERE clinic_id = ?1 AND bucket = ?2 AND "
          "substr(folder, 1, length(?3) + 1) = ?3 || '/' ORDER BY folder LIMIT 1000");
      s.bind(1, *who.clinic_id).bind(2, bucket).bind(3, folder);
      std::set<std::string> names;
      while (s.step()) {
        const std::string deeper = s.column_text(0).substr(folder.size() + 1);
        names.insert(deeper.substr(0, deeper.find('/')));
      }
      for (const auto& name : names) {
        if (search.empty() || name.starts_with(search))
          out.push_back(folder_json(name));
      }
    }
    // Lists the files directly in the folder, with search as a prefix of the file name. length(?3)
    // + 2 skips the folder and its slash, so for folder "c1/x" and name "c1/x/report.pdf" the
    // comparison starts at "report.pdf". Sorting by name as a tie-break keeps pages stable when
    // sort values are equal.
    auto s = c.prepare(std::string("SELECT ") + kRowColumns +
                       " FROM storage_objects WHERE clinic_id = ?1 AND bucket = ?2 AND "
                       "folder = ?3 AND (CAST(?4 AS TEXT) IS NULL OR "
                       "substr(name, length(?3) + 2, length(?4)) = ?4) ORDER BY " +
                       column + " " + order + ", name " + order + " LIMIT ?5 OFFSET ?6");
    s.bind(1, *who.clinic_id).bind(2, bucket).bind(3, folder);
    s.bind_optional(4, search.empty() ? std::nullopt : std::optional(search));
    s.bind(5, limit).bind(6, offset);
    while (s.step()) {
      const Row row = row_of(s);
      json item = object_json(row, bucket);
      // Each entry shows only the last segment of the name and leaves out bucket_id.
      item["name"] = std::string(file_name_of(row.name));
      item.erase("bucket_id");
      out.push_back(std::move(item));
    }
  });
  return Response::json(out);
}

Response Service::sign(RequestContext& ctx) const {
  const auto& who = tulpor::api::principal(ctx);
  const Target t = target_of(ctx, false);
  const std::int64_t seconds = expires_in(parse_body(ctx));
  const auto row = db_.read(
      [&](tulpor::db::Connection& c) { return find_row(c, *who.clinic_id, t.bucket, t.name); });
  if (!row)
    throw ApiError(404, "NOT_FOUND", kNotFound);
  // The token binds bucket, name, the row's id and the absolute expiry; a replace gives the row a
  // new id, so the link stops opening the object once it is replaced.
  const std::string token =
      sign_link(settings_.link_key, t.bucket, t.name, row->id, now_seconds() + seconds);
  // The URL is relative to the storage prefix, and the name is inserted as it is, without
  // encoding.
  return Response::json(
      {{"signedURL", "/object/sign/" + t.bucket + "/" + t.name + "?token=" + token}});
}

Response Service::sign_many(RequestContext& ctx) const {
  const auto& who = tulpor::api::principal(ctx);
  const std::string bucket = ctx.param("bucket");
  const BucketRights& rights = rights_of(bucket);
  const json body = parse_body(ctx);
  const std::int64_t seconds = expires_in(body);
  const auto paths = body.find("paths");
  if (paths == body.end() || !paths->is_array() || paths->empty() ||
      paths->size() > kMaxNamesPerRequest)
    throw ApiError::validation({{"paths", {"1 dan 1000 tagacha fayl nomi kerak"}}});
  std::vector<std::string> names;
  // Every name is checked for validity and clinic before any lookup, so one bad or foreign name
  // refuses the whole request; a name with no object only gets an error in its own entry.
  for (const auto& p : *paths) {
    if (!p.is_string())
      throw ApiError::validation({{"paths", {"Fayl nomi noto'g'ri"}}});
    names.push_back(p.get<std::string>());
    check_name(names.back(), "paths");
    check_access(who, rights, false, names.back());
  }
  // All links from one request share the same expiry moment.
  const std::int64_t expires = now_seconds() + seconds;
  json out = json::array();
  db_.read([&](tulpor::db::Connection& c) {
    for (const auto& name : names) {
      const auto row = find_row(c, *who.clinic_id, bucket, name);
      if (!row) {
        out.push_back({{"path", name}, {"signedURL", nullptr}, {"error", kNotFound}});
        continue;
      }
      const std::string token = sign_link(settings_.link_key, bucket, name, row->id, expires);
      out.push_back({{"path", name},
                     {"signedURL", "/object/sign/" + bucket + "/" + name + "?token=" + token},
                     {"error", nullptr}});
    }
  });
  return Response::json(out);
}

Response Service::download_signed(RequestContext& ctx) const {
  const std::string bucket = ctx.param("bucket");
  const std::string name = ctx.param("name");
  const auto token = ctx.query.get("token");
  // Every refusal before the MAC is checked reads the same, so a link tells nothing of other
  // objects.
  if (!bucket_rights(bucket) || name_problem(name) || !token || token->empty())
    throw ApiError(403, "INVALID_LINK", kBadLink);
  const auto row =
      db_.read([&](tulpor::db::Connection& c) { return find_row(c, {}, bucket, name); });
  if (!row)
    throw ApiError(403, "INVALID_LINK", kBadLink);
  // Only an expired but otherwise valid token gets its own error; malformed and forged tokens both
  // fall through to the generic refusal.
  switch (check_link(settings_.link_key, *token, bucket, name, row->id, now_seconds())) {
    case LinkCheck::Valid:
      return file_response(files_, *row, ctx);
    case LinkCheck::Expired:
      throw ApiError(403, "LINK_EXPIRED", kLinkExpired);
    case LinkCheck::Malformed:
    case LinkCheck::Forged:
      break;
  }
  throw ApiError(403, "INVALID_LINK", kBadLink);
}

Response Service::download(RequestContext& ctx) const {
  const auto& who = tulpor::api::principal(ctx);
  const Target t = target_of(ctx, false);
  const auto row = db_.read(
      [&](tulpor::db::Connection& c) { return find_row(c, *who.clinic_id, t.bucket, t.name); });
  if (!row)
    throw ApiError(404, "NOT_FOUND", kNotFound);
  return file_response(files_, *row, ctx);
}

Response Service::remove(RequestContext& ctx) const {
  const auto& who = tulpor::api::principal(ctx);
  const std::string bucket = ctx.param("bucket");
  const BucketRights& rights = rights_of(bucket);
  const json body = parse_body(ctx);
  const auto prefixes = body.find("prefixes");
  if (prefixes == body.end() || !prefixes->is_array() || prefixes->empty() ||
      prefixes->size() > kMaxNamesPerRequest)
    throw ApiError::validation({{"prefixes", {"1 dan 1000 tagacha fayl nomi kerak"}}});
  std::vector<std::string> names;
  for (const auto& p : *prefixes) {
    if (!p.is_string())
      throw ApiError::validation({{"prefixes", {"Fayl nomi noto'g'ri"}}});
    std::string name = p.get<std::string>();
    // Leading slashes are stripped, so "/c1/a.png" removes "c1/a.png".
    while (!name.empty() && name.front() == '/')
      name.erase(0, 1);
    // Every name is validated and access-checked before the transaction starts, so one refused
    // name means nothing is removed.
    check_name(name, "prefixes");
    check_access(who, rights, true, name);
    names.push_back(std::move(name));
  }
  json out = json::array();
  std::set<std::string> shas;
  // The rows go first, in one transaction; a file goes after, once no row names it.
  std::lock_guard lock(files_.changes());
  db_.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // Reset inside the transaction body, so a rerun starts empty and only the committed run's
    // results are kept.
    out = json::array();
    shas.clear();
    for (const auto& name : names) {
      const auto row = find_row(c, *who.clinic_id, bucket, name);
      // Names with no object are skipped and do not appear in the response.
      if (!row)
        continue;
      auto s = c.prepare("DELETE FROM storage_objects WHERE clinic_id = ?1 AND id = ?2");
      s.bind(1, *who.clinic_id).bind(2, row->id);
      s.step();
      // Only a row this statement actually deleted is audited and reported.
      if (c.changes() != 1)
        continue;
      record(c, who, "storage.removed", "Fayl o'chirildi", *row, bucket, true);
      out.push_back(object_json(*row, bucket));
      shas.insert(row->sha256);
    }
    tx.commit();
  });
  // Files are dropped after the commit while the lock is still held; a hash that another row still
  // names, in any clinic, is kept.
  for (const auto& sha : shas) {
    if (!referenced(db_, sha))
      files_.drop(sha);
  }
  return Response::json(out);
}

void Service::register_routes(tulpor::http::Router& router) {
  auto storage = router.group(kPrefix);
  // Signed links open without a session.
  storage.get("/object/sign/:bucket/*name",
              [this](RequestContext& ctx) { return download_signed(ctx); });
  auto signed_in = storage.group("", {tulpor::api::require_auth(auth_)});
  signed_in.post("/object/list/:bucket", member([this](RequestContext& ctx) { return list(ctx); }));
  signed_in.post("/object/sign/:bucket/*name",
                 member([this](RequestContext& ctx) { return sign(ctx); }));
  signed_in.post("/object/sign/:bucket",
                 member([this](RequestContext& ctx) { return sign_many(ctx); }));
  signed_in.get("/object/authenticated/:bucket/*name",
                member([this](RequestContext& ctx) { return download(ctx); }));
  // The client's download() reads a private object here, with its session.
  signed_in.get("/object/:bucket/*name",
                member([this](RequestContext& ctx) { return download(ctx); }));
  // POST creates, or replaces when x-upsert allows it; PUT replaces an existing object only.
  signed_in.post("/object/:bucket/*name",
                 member([this](RequestContext& ctx) { return upload(ctx, false); }));
  signed_in.put("/object/:bucket/*name",
                member([this](RequestContext& ctx) { return upload(ctx, true); }));
  // DELETE takes its names from the body's prefixes array, not from the path.
  signed_in.del("/object/:bucket", member([this](RequestContext& ctx) { return remove(ctx); }));
}

}  // namespace tulpor::storage
