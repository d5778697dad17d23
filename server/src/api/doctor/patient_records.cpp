// A patient's medical history, file records and money, as the doctor's patient card reads them.
//
// Files: the bytes are private objects of the file store (bucket clinic-media, object names
// "{clinic}/patient-files/{patient}/..."); a record here names an object that exists in the
// caller's clinic and takes its size and type from the store. Opening a file goes through a
// signed link of the file store, never a public address.
#include "api/body_fields.h"
#include "api/doctor/access.h"
#include "api/doctor/handlers.h"
#include "api/middleware.h"
#include "auth/crypto.h"
#include "auth/service.h"
#include "db/database.h"
#include "http/error.h"
#include "ledger/ledger.h"

namespace tulpor::api::doctor {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// add_file looks up store objects in this bucket only and writes it into every record it creates,
// so a record and its object always share the bucket.
constexpr const char* kBucket = "clinic-media";
// Cap on the entries of each history list; text_list and record_list refuse a longer array
// outright rather than cutting it.
constexpr std::size_t kMaxHistoryItems = 100;
// The most file records list_files returns for one patient, newest first.
constexpr std::int64_t kMaxFiles = 500;
// The only values accepted as a file's kind; add_file fails any other text.
constexpr const char* kFileKinds[] = {"xray",         "mri",   "ct",       "ultrasound", "lab",
                                      "prescription", "photo", "document", "other"};
// The two plain-text history lists, read by update_history with text_list in this order: index 0
// fills allergies and index 1 fills chronic_conditions.
constexpr const char* kListFields[] = {"allergies", "chronic_conditions"};

// One patient's stored history. The defaults (empty lists, null texts and a null updated_at) are
// what a patient without a saved row gets back.
struct History {
  json allergies = json::array();
  json chronic_conditions = json::array();
  json surgeries = json::array();
  json current_medications = json::array();
  json blood_type = nullptr;
  json medical_notes = nullptr;
  json updated_at = nullptr;

  // The response shape shared by get_history and update_history, so both answer with the same
  // seven keys.
  json to_json() const {
    return {{"allergies", allergies},   {"chronic_conditions", chronic_conditions},
            {"surgeries", surgeries},   {"current_medications", current_medications},
            {"blood_type", blood_type}, {"medical_notes", medical_notes},
            {"updated_at", updated_at}};
  }
};

// Reads the clinic's history row for a patient, or returns the default History when there is none.
// The four list columns hold JSON text and are parsed back into arrays, so a malformed value there
// makes json::parse throw.
History load_history(tulpor::db::Connection& c, const std::string& clinic,
                     const std::string& patient) {
  auto s = c.prepare(
      "SELECT allergies, chronic_conditions, surgeries, current_medications, blood_type, "
      "medical_notes, updated_at FROM medical_histories WHERE clinic_id = ?1 AND patient_id = ?2");
  s.bind(1, clinic).bind(2, patient);
  History h;
  // A missing row is not an error: an empty history is returned.
  if (!s.step())
    return h;
  h.allergies = json::parse(s.column_text(0));
  h.chronic_conditions = json::parse(s.column_text(1));
  h.surgeries = json::parse(s.column_text(2));
  h.current_medications = json::parse(s.column_text(3));
  // blood_type and medical_notes may be NULL and then stay JSON null, while updated_at is always
  // read as text.
  if (!s.column_is_null(4))
    h.blood_type = s.column_text(4);
  if (!s.column_is_null(5))
    h.medical_notes = s.column_text(5);
  h.updated_at = s.column_text(6);
  return h;
}

// A list of short texts: each trimmed, blanks dropped, duplicates (same text) kept once.
std::optional<json> text_list(BodyFields& f, const json& body, const char* key) {
  // An absent key returns nullopt, so the caller keeps the stored list. A failure also returns
  // nullopt and is told apart only by the failure recorded on f.
  if (!body.contains(key))
    return std::nullopt;
  const json& value = body.at(key);
  // An explicit null clears the list.
  if (value.is_null())
    return json::array();
  if (!value.is_array() || value.size() > kMaxHistoryItems) {
    f.fail(key, "Ruxsat etilmagan qiymat");
    return std::nullopt;
  }
  json out = json::array();
  for (const auto& item : value) {
    // Each element is wrapped as {"v": item} so that the one-field BodyFields text rules (length
    // up to kTitle) apply to a bare array element.
    json one = {{"v", item}};
    BodyFields inner(one);
    const auto text = inner.text("v", {.max = text_limits::kTitle});
    // A non-string element, or one that fails its text read, fails the whole key, and the walk
    // stops at the first bad element.
    if (!item.is_string() || inner.failed("v")) {
      f.fail(key, "Ruxsat etilmagan qiymat");
      return std::nullopt;
    }
    // Blank elements give no text and are skipped, and an exact repeat is kept once; e.g.
    // ["Penicillin", "Penicillin", ""] becomes ["Penicillin"].
    if (text && std::find(out.begin(), out.end(), *text) == out.end())
      out.push_back(*text);
  }
  return out;
}

// A list of objects with a required `name` and the given optional texts (and `year` for
// surgeries).
std::optional<json> record_list(BodyFields& f, const json& body, const char* key,
                                std::initializer_list<const char*> texts, bool with_year) {
  if (!body.contains(key))
    return std::nullopt;
  const json& value = body.at(key);
  if (value.is_null())
    return json::array();
  if (!value.is_array() || value.size() > kMaxHistoryItems) {
    f.fail(key, "Ruxsat etilmagan qiymat");
    return std::nullopt;
  }
  json out = json::array();
  for (const auto& item : value) {
    // Every element must be an object; a string or number fails the whole key.
    if (!item.is_object()) {
      f.fail(key, "Ruxsat etilmagan qiymat");
      return std::nullopt;
    }
    BodyFields inner(item);
    json row;
    // name is required and limited to kTitle, while the extra texts may span several lines up to
    // kNote.
    const auto name = inner.text("name", {.required = true, .max = text_limits::kTitle});
    // The row is filled even when name failed; it is kept only if the checks below pass.
    row["name"] = name.value_or("");
    for (const char* t : texts) {
      const auto v = inner.text(t, {.max = text_limits::kNote, .lines = true});
      // A text missing from the item is stored as explicit null, so every row carries the same
      // keys.
      row[t] = v ? json(*v) : json(nullptr);
    }
    if (with_year) {
      // year is read only when with_year is set (surgeries) and must be an integer from 1900 to
      // 2100.
      const auto year = inner.integer("year", {.min = 1900, .max = 2100});
      row["year"] = year ? json(*year) : json(nullptr);
    }
    // The item is refused when name is missing or any key it carries failed its read, and one bad
    // item fails the whole list.
    bool bad = !name;
    for (const auto& [k, _] : item.items())
      bad = bad || inner.failed(k.c_str());
    if (bad) {
      f.fail(key, "Ruxsat etilmagan qiymat");
      return std::nullopt;
    }
    out.push_back(std::move(row));
  }
  return out;
}

// Turns one row of the list_files SELECT into a response object, so the column order must match
// that query. uploaded_by goes through person() with the empty texts that COALESCE gives when the
// uploader is unknown.
json file_json(const tulpor::db::Statement& s) {
  return {{"id", s.column_text(0)},
          {"patient_id", s.column_text(1)},
          {"kind", s.column_text(2)},
          {"title", s.column_text(3)},
          {"bucket", s.column_text(4)},
          {"storage_path", s.column_text(5)},
          {"mime_type", s.column_is_null(6) ? json(nullptr) : json(s.column_text(6))},
          {"size_bytes", s.column_int(7)},
          {"notes", s.column_is_null(8) ? json(nullptr) : json(s.column_text(8))},
          {"created_at", s.column_text(9)},
          {"uploaded_by", person(s.column_text(10), s.column_text(11))}};
}

// Whether an object name stays inside the patient's folder: the prefix, then a name without
// empty, "." or ".." segments.
bool inside_folder(const std::string& path, const std::string& prefix) {
  // A path equal to the prefix names the folder itself, not a file inside it.
  if (!path.starts_with(prefix) || path.size() == prefix.size())
    return false;
  std::size_t start = prefix.size();
  // Walks the segments after the prefix; after the last one, start passes the end and the loop
  // stops. With prefix "c/patient-files/p/", "c/patient-files/p/a/b.png" passes, while
  // "c/patient-files/p/a//b", "c/patient-files/p/../q/x" and "c/patient-files/p/a/" fail on an
  // empty or ".." segment.
  while (start <= path.size()) {
    // find gives npos when no slash is left, and min turns that into the end of the string.
    const auto end = std::min(path.find('/', start), path.size());
    const auto segment = std::string_view(path).substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..")
      return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

// Runs require_patient for the caller's clinic in the same read, before the history is loaded.
Response get_history(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string& patient = ctx.param("id");
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    require_patient(c, clinic, patient);
    return load_history(c, clinic, patient).to_json();
  }));
}

// Every body field is read before db.write, so the write only starts once f.done() has returned.
Response update_history(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string& patient = ctx.param("id");
  BodyFields f(ctx.body);
  // One optional per entry of kListFields; nullopt keeps the stored list.
  std::optional<json> lists[2];
  for (int i = 0; i < 2; ++i)
    lists[i] = text_list(f, ctx.body, kListFields[i]);
  const auto surgeries = record_list(f, ctx.body, "surgeries", {"notes"}, true);
  const auto medications =
      record_list(f, ctx.body, "current_medications", {"dose", "notes"}, false);
  // blood_type is a short single-line text of at most 16 characters.
  const auto blood_type = f.text("blood_type", {.max = 16});
  const auto notes = f.text("medical_notes", {.max = text_limits::kLongText, .lines = true});
  f.done();
  return Response::json(db.write([&](tulpor::db::Connection& c) {
    // Load, merge and upsert share one transaction, which is committed only after the upsert.
    tulpor::db::Transaction tx(c);
    require_patient(c, *who.clinic_id, patient);
    // The merge starts from what is stored, and only keys present in the body replace a field. A
    // body with just {"allergies": [...]} leaves the other list and text fields as they were.
    History h = load_history(c, *who.clinic_id, patient);
    if (lists[0])
      h.allergies = *lists[0];
    if (lists[1])
      h.chronic_conditions = *lists[1];
    if (surgeries)
      h.surgeries = *surgeries;
    if (medications)
      h.current_medications = *medications;
    // The test is on the body, not on the parsed value. A key sent as null or blank clears the
    // field, while an absent key keeps it.
    if (ctx.body.contains("blood_type"))
      h.blood_type = blood_type ? json(*blood_type) : json(nullptr);
    if (ctx.body.contains("medical_notes"))
      h.medical_notes = notes ? json(*notes) : json(nullptr);
    // updated_at moves to now on every call, even when no field changed.
    h.updated_at = tulpor::auth::iso_now();
    // Inserts the patient's first history or overwrites the row keyed by (clinic_id, patient_id);
    // updated_by records the caller.
    auto s = c.prepare(
        "INSERT INTO medical_histories (clinic_id, patient_id, allergies, chronic_conditions, "
        "surgeries, current_medications, blood_type, medical_notes, updated_by, updated_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT (clinic_id, patient_id) "
        "DO UPDATE SET allergies = excluded.allergies, "
        "chronic_conditions = excluded.chronic_conditions, surgeries = excluded.surgeries, "
        "current_medications = excluded.current_medications, blood_type = excluded.blood_type, "
        "medical_notes = excluded.medical_notes, updated_by = excluded.updated_by, "
        "updated_at = excluded.updated_at");
    s.bind(1, *who.clinic_id).bind(2, patient).bind(3, h.allergies.dump());
    s.bind(4, h.chronic_conditions.dump()).bind(5, h.surgeries.dump());
    s.bind(6, h.current_medications.dump());
    // A JSON null field is bound as SQL NULL; otherwise the string inside it is bound.
    if (h.blood_type.is_null())
      s.bind_null(7);
    else
      s.bind(7, h.blood_type.get<std::string>());
    if (h.medical_notes.is_null())
      s.bind_null(8);
    else
      s.bind(8, h.medical_notes.get<std::string>());
    s.bind(9, who.user_id).bind(10, h.updated_at.get<std::string>());
    s.step();
    tx.commit();
    return h.to_json();
  }));
}

Response list_files(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string& patient = ctx.param("id");
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    require_patient(c, clinic, patient);
    // The LEFT JOIN keeps files whose uploader is unset or gone. COALESCE turns the missing id and
    // name into empty texts for person().
    auto s = c.prepare(
        "SELECT f.id, f.patient_id, f.kind, f.title, f.bucket, f.storage_path, f.mime_type, "
        "f.size_bytes, f.notes, f.created_at, COALESCE(f.uploaded_by, ''), "
        "COALESCE(u.full_name, '') FROM patient_files f LEFT JOIN users u ON u.id = f.uploaded_by "
        "WHERE f.clinic_id = ?1 AND f.patient_id = ?2 ORDER BY f.created_at DESC, f.id DESC "
        "LIMIT ?3");
    // Ordered by created_at and then id, both descending, so files with the same timestamp still
    // come in a stable order.
    s.bind(1, clinic).bind(2, patient).bind(3, kMaxFiles);
    json out = json::array();
    while (s.step())
      out.push_back(file_json(s));
    return out;
  }));
}

Response add_file(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  BodyFields f(ctx.body);
  // patient_id comes from the body, not the path, and is limited to kCode.
  const auto patient = f.text("patient_id", {.required = true, .max = text_limits::kCode});
  const auto kind = f.text("kind", {.required = true, .max = 16});
  // kind is compared with kFileKinds only when its own read succeeded, so a missing kind reports
  // one failure, not two.
  if (kind &&
      std::find(std::begin(kFileKinds), std::end(kFileKinds), *kind) == std::end(kFileKinds))
    f.fail("kind", "Ruxsat etilmagan qiymat");
  const auto title = f.text("title", {.required = true, .max = 300});
  const auto path = f.text("storage_path", {.required = true, .max = 1024});
  const auto notes = f.text("notes", {.max = text_limits::kNote, .lines = true});
  // The folder a file must sit in is built from the caller's clinic and the body's patient id;
  // e.g. clinic "c1" and patient "p7" give "c1/patient-files/p7/".
  const std::string prefix = *who.clinic_id + "/patient-files/" + patient.value_or("") + "/";
  // Skipped when the path or the patient already failed, since the prefix would mean nothing then.
  if (path && patient && !inside_folder(*path, prefix))
    f.fail("storage_path", "Fayl bemorning papkasida bo‘lishi kerak");
  f.done();
  // The id is made before the write so it can be returned after the lambda.
  const std::string id = tulpor::auth::new_uuid();
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    require_patient(c, *who.clinic_id, *patient);
    // The object must exist under the caller's clinic and this bucket. Its size and MIME type are
    // taken from the store, never from the body.
    auto object = c.prepare(
        "SELECT size, mime_type FROM storage_objects WHERE clinic_id = ?1 AND bucket = ?2 AND "
        "name = ?3");
    object.bind(1, *who.clinic_id).bind(2, kBucket).bind(3, *path);
    if (!object.step())
      throw ApiError::validation({{"storage_path", {"Fayl omborda topilmadi"}}});
    // This lookup is not limited to the clinic: a stored object can back at most one file record.
    auto known = c.prepare("SELECT 1 FROM patient_files WHERE bucket = ?1 AND storage_path = ?2");
    known.bind(1, kBucket).bind(2, *path);
    if (known.step())
      throw ApiError::validation({{"storage_path", {"Ruxsat etilmagan qiymat"}}});
    auto s = c.prepare(
        "INSERT INTO patient_files (id, clinic_id, patient_id, kind, title, bucket, storage_path, "
        "mime_type, size_bytes, notes, uploaded_by, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
        "?7, ?8, ?9, ?10, ?11, ?12)");
    s.bind(1, id).bind(2, *who.clinic_id).bind(3, *patient).bind(4, *kind).bind(5, *title);
    s.bind(6, kBucket).bind(7, *path);
    // An empty MIME type from the store is saved as NULL, which file_json returns as null.
    const std::string mime = object.column_text(1);
    if (mime.empty())
      s.bind_null(8);
    else
      s.bind(8, mime);
    s.bind(9, object.column_int(0)).bind_optional(10, notes).bind(11, who.user_id);
    s.bind(12, tulpor::auth::iso_now());
    s.step();
    tx.commit();
  });
  return Response::json({{"id", id}});
}

Response delete_file(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string& id = ctx.param("id");
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // The clinic is part of the filter, so an id from another clinic is the same 404 as an unknown
    // one.
    auto s = c.prepare(
        "SELECT COALESCE(uploaded_by, '') FROM patient_files WHERE clinic_id = ?1 AND id = ?2");
    s.bind(1, *who.clinic_id).bind(2, id);
    if (!s.step())
      throw ApiError(404, "NOT_FOUND", "Fayl topilmadi");
    // require_own decides from the uploader id (empty when none is set) whether the caller may
    // remove the record.
    require_own(ctx, s.column_text(0));
    // Only the record row is deleted here; the object in the store is left as it is.
    auto d = c.prepare("DELETE FROM patient_files WHERE clinic_id = ?1 AND id = ?2");
    d.bind(1, *who.clinic_id).bind(2, id);
    d.step();
    tx.commit();
  });
  return Response::json({{"ok", true}});
}

Response financial(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string& patient = ctx.param("id");
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    require_patient(c, clinic, patient);
    // Outstanding debt is the balance of the patient's debt account.
    const std::int64_t debt =
        tulpor::ledger::balance(c, clinic, tulpor::ledger::patient_debt(patient));
    // The deposit balance is negated to get the money held for the patient. E.g. a deposit balance
    // of -20,000 with a debt of 50,000 gives ledger_balance_uzs = 20,000 - 50,000 = -30,000.
    const std::int64_t deposit =
        -tulpor::ledger::balance(c, clinic, tulpor::ledger::patient_deposit(patient));
    // Money received from the patient, net of what went back: the entries on the clinic's money
    // accounts of every posting about the patient or one of the patient's payments.
    auto s = c.prepare(
        "SELECT CAST(COALESCE(SUM(e.amount_uzs), 0) AS BIGINT) FROM ledger_entries e "
        "JOIN ledger_postings p ON p.id = e.posting_id WHERE e.clinic_id = ?1 "
        "AND (e.account LIKE 'drawer:%' OR e.account LIKE 'provider:%' "
        "OR e.account LIKE 'safe:%') AND ((p.ref_type = 'patient' AND p.ref_id = ?2) "
        "OR (p.ref_type IN ('transaction', 'refund_of_transaction') AND p.ref_id IN "
        "(SELECT id FROM transactions WHERE clinic_id = ?1 AND patient_id = ?2)))");
    s.bind(1, clinic).bind(2, patient);
    // The aggregate always yields one row, so step is not checked. COALESCE makes a patient with
    // no entries read 0, and the CAST keeps the sum a whole number for column_int.
    s.step();
    return json{{"ledger_balance_uzs", deposit - debt},
                {"outstanding_debt_uzs", debt},
                {"total_paid_uzs", s.column_int(0)}};
  }));
}

}  // namespace tulpor::api::doctor
