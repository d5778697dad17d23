// The clinic's patients: GET /patients (search by name or phone, a page at a time), GET, POST,
// PATCH and DELETE (archive) /patients/:id. Bodies are checked against the shared records;
// every statement is scoped by the caller's clinic.
#include "api/routes.h"

#include <limits>

#include "api/body_fields.h"
#include "api/clinic/clinic_day.h"
#include "api/clinic/day_window.h"
#include "api/middleware.h"
#include "api/patients/protected_fields.h"
#include "api/patients/record.h"
#include "api/patients/search.h"
#include "api/patients/timeline.h"
#include "api/request_params.h"
#include "audit/audit.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api::patients {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// query_count uses this default when pageSize is not given and caps the value at kMaxPageSize.
constexpr std::int64_t kDefaultPageSize = 20;
constexpr std::int64_t kMaxPageSize = 100;

// The full name the record will carry: composed from the parts when any is given, else the
// given full name; 422 when it has fewer than two characters.
std::string full_name_of(const json& record) {
  // Name parts win over a given full_name. The full_name is used only when every part is blank.
  std::string name = compose_full_name(record);
  if (name.empty()) {
    const auto it = record.find("full_name");
    if (it != record.end() && it->is_string())
      name = it->get<std::string>();
  }
  // Only spaces are trimmed here, so a name made of spaces is rejected as required.
  const auto first = name.find_first_not_of(' ');
  name =
      first == std::string::npos ? "" : name.substr(first, name.find_last_not_of(' ') - first + 1);
  if (name.empty())
    throw ApiError::validation({{"full_name", {tulpor::validation::rule_message("required")}}});
  // The record's own rule for full_name decides, with its message.
  auto result = tulpor::validation::validate("CreatePatientSchema", json{{"full_name", name}});
  if (!result.ok)
    throw ApiError::validation(std::move(result.field_errors));
  return name;
}

// The record's rule makes `dob` a real calendar day; here it must also lie between 1900-01-01 and
// the clinic's today. 422 naming dob otherwise.
void check_birth_date(tulpor::db::Connection& c, const std::string& clinic, const json& fields) {
  // An absent dob reads as null, and only a string is checked, so setting dob to null clears it
  // without a range check.
  const json dob = fields.value("dob", json());
  if (dob.is_string())
    checked_day(dob.get<std::string>(), birth_date_window(clinic_today(c, clinic)), "dob");
}

Response list(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  // A member who may not see phones does not find patients by them either: a match would tell
  // whose number was typed, digit by digit.
  const bool protected_shown = sees_protected_fields(who);
  // The page runs from 1 to the int32 maximum. The offset (page - 1) × size stays far inside
  // int64.
  const std::int64_t page = query_count(ctx, "page", 1, std::numeric_limits<std::int32_t>::max());
  const std::int64_t size = query_count(ctx, "pageSize", kDefaultPageSize, kMaxPageSize);
  // Only spaces are trimmed. A q of only spaces becomes empty, which matches every active patient.
  std::string q = ctx.query.get("q").value_or("");
  const auto first = q.find_first_not_of(' ');
  q = first == std::string::npos ? "" : q.substr(first, q.find_last_not_of(' ') - first + 1);
  // The search's cost grows with the text: a name and a phone fit well within the limit.
  if (utf8_length(q) > text_limits::kSearch) {
    throw ApiError::validation({{"q",
                                 {"Qidiruv matni " + std::to_string(text_limits::kSearch) +
                                  " belgidan oshmasligi kerak"}}});
  }
  // The phone search is turned off for members who may not see phones. Their digits are then
  // matched against names only.
  PatientSearch search(clinic, std::move(q), protected_shown);

  return db.read([&](tulpor::db::Connection& c) {
    // plan() may switch to the index and rebuild the SQL, so it has to run before from_where().
    // The count and the page use the same text, so total agrees with the items.
    search.plan(c);
    auto count = c.prepare("SELECT count(*)" + search.from_where());
    search.bind(count);
    count.step();
    const std::int64_t total = count.column_int(0);

    // The LIMIT and OFFSET numbers come after the search's own parameters. Sorting by id after the
    // name keeps the order stable across pages when names repeat.
    auto rows = c.prepare("SELECT id, full_name, last_name, phone, dob" + search.from_where() +
                          " ORDER BY full_name COLLATE NOCASE, id LIMIT ?" +
                          std::to_string(search.next_parameter()) + " OFFSET ?" +
                          std::to_string(search.next_parameter() + 1));
    search.bind(rows);
    rows.bind(search.next_parameter(), size);
    // For example page 3 with size 20 skips 40 rows.
    rows.bind(search.next_parameter() + 1, (page - 1) * size);
    json items = json::array();
    const auto nullable = [&](int col) {
      return rows.column_is_null(col) ? json(nullptr) : json(rows.column_text(col));
    };
    while (rows.step())
      items.push_back({{"id", rows.column_text(0)},
                       {"full_name", rows.column_text(1)},
                       {"last_name", nullable(2)},
                       {"phone", protected_shown ? nullable(3) : json(nullptr)},
                       {"dob", nullable(4)}});
    return Response::json({{"items", std::move(items)}, {"total", total}});
  });
}

Response get(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  auto record =
      db.read([&](tulpor::db::Connection& c) { return load_patient(c, clinic, ctx.param("id")); });
  // A missing id, an archived patient and a patient of another clinic all give the same 404.
  if (!record)
    throw ApiError::not_found();
  return Response::json(shown_to(principal(ctx), std::move(*record)));
}

Response create(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  // The body is checked by the schema and the name is derived before the write starts, so a 422
  // here opens no transaction.
  const json fields = checked_body("CreatePatientSchema", ctx);
  const std::string full_name = full_name_of(fields);
  auto record = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // This runs inside the transaction because the clinic's today is read from the database.
    check_birth_date(c, clinic, fields);
    const std::string id = insert_patient(c, clinic, fields, full_name);
    // The row is reloaded so the answer and the audit show exactly what was stored.
    auto made = load_patient(c, clinic, id);
    tulpor::audit::record(c, {.clinic_id = clinic,
                              .actor = tulpor::audit::actor_of(c, principal(ctx)),
                              .action = "patient.registered",
                              .resource_type = "patient",
                              .resource_id = id,
                              .patient_id = id,
                              .summary = "Bemor ro'yxatga olindi",
                              .before = nullptr,
                              .after = made ? *made : json(nullptr),
                              .metadata = nullptr});
    tx.commit();
    return made;
  });
  return Response::json(shown_to(principal(ctx), std::move(*record)), 201);
}

Response update(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const json changes = checked_body("UpdatePatientSchema", ctx);
  auto record = db.write([&](tulpor::db::Connection& c) -> std::optional<json> {
    tulpor::db::Transaction tx(c);
    // A missing patient returns nullopt from the write, which becomes a 404 after it.
    auto current = load_patient(c, clinic, ctx.param("id"));
    if (!current)
      return std::nullopt;
    // Only a dob sent in this body is range-checked. A stored dob is not checked again.
    check_birth_date(c, clinic, changes);
    json next = *current;
    // A shallow merge: each key sent replaces the stored value, and an explicit null clears it.
    for (const auto& [key, value] : changes.items())
      next[key] = value;
    const bool parts_changed = changes.contains("last_name") || changes.contains("first_name") ||
                               changes.contains("patronymic");
    // When only full_name is sent, the stored parts are removed from the copy so that full_name_of
    // falls back to the given full name. Otherwise stored parts such as "Toshmatov" would
    // recompose the old name and ignore the new one. The parts stay stored unchanged in next.
    if (parts_changed || changes.contains("full_name")) {
      json source = next;
      if (!parts_changed)
        source.erase("last_name"), source.erase("first_name"), source.erase("patronymic");
      next["full_name"] = full_name_of(source);
    }
    // next keeps the id from the loaded row, which save_patient uses in its WHERE clause.
    save_patient(c, clinic, next);
    auto saved = load_patient(c, clinic, next.at("id").get<std::string>());
    tulpor::audit::record(c, {.clinic_id = clinic,
                              .actor = tulpor::audit::actor_of(c, principal(ctx)),
                              .action = "patient.updated",
                              .resource_type = "patient",
                              .resource_id = ctx.param("id"),
                              .patient_id = ctx.param("id"),
                              .summary = "Bemor ma'lumoti yangilandi",
                              .before = *current,
                              .after = saved ? *saved : json(nullptr),
                              .metadata = nullptr});
    tx.commit();
    return saved;
  });
  if (!record)
    throw ApiError::not_found();
  return Response::json(shown_to(principal(ctx), std::move(*record)));
}

Response archive(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const bool done = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // The row is read before archiving because afterwards load_patient no longer finds it, and the
    // audit needs the old values.
    const auto before = load_patient(c, clinic, ctx.param("id"));
    const bool archived = archive_patient(c, clinic, ctx.param("id"));
    if (archived)
      tulpor::audit::record(c, {.clinic_id = clinic,
                                .actor = tulpor::audit::actor_of(c, principal(ctx)),
                                .action = "patient.deleted",
                                .resource_type = "patient",
                                .resource_id = ctx.param("id"),
                                .patient_id = ctx.param("id"),
                                .summary = "Bemor arxivlandi",
                                .before = before ? *before : json(nullptr),
                                .after = nullptr,
                                .metadata = nullptr});
    // The transaction is committed even when nothing was archived. In that case no audit entry was
    // written and the request ends in a 404.
    tx.commit();
    return archived;
  });
  if (!done)
    throw ApiError::not_found();
  return Response::no_content();
}

}  // namespace

// Each route is wrapped in its own permission check. A member holding only patients.view still
// gets the protected fields hidden, through shown_to and the list's phone rule.
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  signed_in.get("/patients",
                needs("patients.view", [&db](RequestContext& ctx) { return list(db, ctx); }));
  signed_in.get("/patients/:id",
                needs("patients.view", [&db](RequestContext& ctx) { return get(db, ctx); }));
  signed_in.post("/patients",
                 needs("patients.create", [&db](RequestContext& ctx) { return create(db, ctx); }));
  signed_in.patch("/patients/:id",
                  needs("patients.edit", [&db](RequestContext& ctx) { return update(db, ctx); }));
  signed_in.del("/patients/:id",
                needs("patients.delete", [&db](RequestContext& ctx) { return archive(db, ctx); }));
  // The timeline routes share the same signed-in group and database.
  register_timeline_routes(signed_in, db);
}

}  // namespace tulpor::api::patients
