// Doctors' referrals: GET /referrals (the clinic's list with filters), POST /referrals (a doctor's
// new referral), PATCH /referrals/:id/receive | complete | cancel (the front desk's and doctors'
// moves). Rights are in docs/referrals.md; every statement is scoped by the caller's clinic.
#include "api/routes.h"

#include <array>

#include "api/body_fields.h"
#include "api/middleware.h"
#include "api/patients/protected_fields.h"
#include "api/referrals/record.h"
#include "api/referrals/transitions.h"
#include "api/request_params.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api::referrals {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// When the query has no limit the list returns 100 rows at most. A larger value is clamped, so
// limit=900 gives 500; 0, -3 or "abc" are refused by query_count with a 422 on "limit".
constexpr std::int64_t kDefaultLimit = 100;
constexpr std::int64_t kMaxLimit = 500;

// These are the only values the status filter accepts. A status outside them is refused with 422
// and is not silently ignored. "billed" is listed because checkout can set it, even though no move
// here leads to it.
constexpr std::array<std::string_view, 5> kStatuses = {"pending", "received", "billed", "completed",
                                                       "canceled"};
constexpr std::array<std::string_view, 5> kKinds = {"diagnostic", "lab", "service", "inpatient",
                                                    "other"};

// Rights: doctors (and the laboratory) write referrals; the front desk and doctors move them.
const std::vector<std::string> kCreateRights = {"doctor_view.create_soap", "lab.create_order",
                                                "diagnostics.create_order"};
// Any one of these rights opens all three moves. Which move actually succeeds is decided
// afterwards by the referral's current status, not by which right the caller holds.
const std::vector<std::string> kMoveRights = {"cashier.accept_payment", "appointments.edit",
                                              "doctor_view.view"};

// Referrals of another clinic get this same 404, because status_of is scoped by the caller's
// clinic.
ApiError referral_not_found() {
  return ApiError(404, "NOT_FOUND", "Yo‘llanma topilmadi");
}

// Reads the trimmed query value. An absent or blank value gives nullopt, meaning no filter.
// Otherwise the value must equal one of `allowed` exactly, so status=Pending is a 422 while
// status=" pending " passes after trimming.
template <std::size_t N>
std::optional<std::string> query_choice(const RequestContext& ctx, const char* key,
                                        const std::array<std::string_view, N>& allowed) {
  std::string value = query_text(ctx, key);
  if (value.empty())
    return std::nullopt;
  for (const auto choice : allowed)
    if (choice == value)
      return value;
  throw ApiError::validation({{key, {tulpor::validation::rule_message("enum")}}});
}

// Trimmed free text with no list of allowed values. A blank value becomes nullopt so that the
// filter is left off rather than matching an empty string.
std::optional<std::string> query_optional(const RequestContext& ctx, const char* key) {
  std::string value = query_text(ctx, key);
  if (value.empty())
    return std::nullopt;
  return value;
}

// Every query key is parsed before the store is opened, so a bad key fails with 422 without any
// read. Once the read is done, the rows are passed through hide_nested_for with the caller.
Response list(tulpor::db::Database& db, RequestContext& ctx) {
  ListFilter filter;
  filter.status = query_choice(ctx, "status", kStatuses);
  filter.kind = query_choice(ctx, "kind", kKinds);
  filter.patient_id = query_optional(ctx, "patient_id");
  filter.doctor_id = query_optional(ctx, "doctor_id");
  filter.specialty = query_optional(ctx, "specialty");
  filter.target_doctor_id = query_optional(ctx, "target_doctor_id");
  filter.limit = query_count(ctx, "limit", kDefaultLimit, kMaxLimit);
  const std::string clinic = *principal(ctx).clinic_id;
  json rows = db.read([&](tulpor::db::Connection& c) { return list_referrals(c, clinic, filter); });
  patients::hide_nested_for(principal(ctx), rows);
  return Response::json(rows);
}

// `sql` must take the clinic as ?1 and the id as ?2. The result is true when the statement yields
// at least one row.
bool exists(tulpor::db::Connection& c, const std::string& sql, const std::string& clinic_id,
            const std::string& id) {
  auto s = c.prepare(sql);
  s.bind(1, clinic_id).bind(2, id);
  return s.step();
}

// Catalog rows of every kind share one table, told apart by `entity`. An archived row counts as
// missing, so a new referral cannot point at it.
bool is_catalog_row(tulpor::db::Connection& c, const std::string& clinic_id, const char* entity,
                    const std::string& id) {
  auto s = c.prepare(
      "SELECT 1 FROM catalog_rows WHERE clinic_id = ?1 AND id = ?2 AND entity = ?3 "
      "AND is_archived = 0");
  s.bind(1, clinic_id).bind(2, id).bind(3, entity);
  return s.step();
}

// Only an active member whose role is doctor passes. A nurse's id or an inactive doctor's id
// fails.
bool is_doctor(tulpor::db::Connection& c, const std::string& clinic_id, const std::string& id) {
  return exists(c,
                "SELECT 1 FROM clinic_members WHERE clinic_id = ?1 AND user_id = ?2 "
                "AND role = 'doctor' AND active = 1",
                clinic_id, id);
}

// 422 naming each id of the body that is not a row of the caller's clinic.
void check_references(tulpor::db::Connection& c, const std::string& clinic, const json& fields) {
  // Errors are gathered across all references so that one 422 names every bad id at once, instead
  // of stopping at the first.
  json errors = json::object();
  // An absent key or a non-string value gives nullopt, so that optional reference is not checked
  // at all.
  const auto given = [&](const char* key) -> std::optional<std::string> {
    const auto it = fields.find(key);
    if (it == fields.end() || !it->is_string())
      return std::nullopt;
    return it->get<std::string>();
  };
  if (!exists(c, "SELECT 1 FROM patients WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS NULL",
              clinic, *given("patient_id")))
    errors["patient_id"] = {"Bemor topilmadi"};
  if (auto id = given("appointment_id");
      id && !exists(c, "SELECT 1 FROM appointments WHERE clinic_id = ?1 AND id = ?2", clinic, *id))
    errors["appointment_id"] = {"Qabul topilmadi"};
  struct Target {
    const char* key;
    const char* entity;
    const char* message;
  };
  // Each target key is checked against its own catalog entity. For example, a target_lab_test_id
  // that is a service's id still fails, because it is looked up under "lab-tests".
  for (const Target& t :
       {Target{"target_service_id", "services", "Xizmat topilmadi"},
        Target{"target_diagnostic_type_id", "diagnostic-types", "Tekshiruv turi topilmadi"},
        Target{"target_lab_test_id", "lab-tests", "Tahlil topilmadi"},
        Target{"target_room_id", "rooms", "Xona topilmadi"}}) {
    if (auto id = given(t.key); id && !is_catalog_row(c, clinic, t.entity, *id))
      errors[t.key] = {t.message};
  }
  if (auto id = given("target_doctor_id"); id && !is_doctor(c, clinic, *id))
    errors["target_doctor_id"] = {"Shifokor topilmadi"};
  // This throws inside the caller's transaction before anything is inserted, so a refused body
  // leaves no row.
  if (!errors.empty())
    throw ApiError::validation(std::move(errors));
}

// The referring doctor: a doctor refers in their own name; another author (the laboratory, an
// administrator) may name one of the clinic's doctors in `doctor_id`, else is recorded as the
// referrer.
std::string referring_doctor(tulpor::db::Connection& c, const tulpor::auth::Principal& who,
                             const RequestContext& ctx) {
  // A doctor is always recorded as the referrer, even when the body names another doctor_id.
  if (who.role == "doctor" || !ctx.body.is_object())
    return who.user_id;
  BodyFields f(ctx.body);
  const auto named = f.text("doctor_id", {.max = text_limits::kCode});
  f.done();
  if (!named)
    return who.user_id;
  // A named doctor must be an active doctor of the caller's own clinic; otherwise the 422 is on
  // doctor_id.
  if (!is_doctor(c, *who.clinic_id, *named))
    throw ApiError::validation({{"doctor_id", {"Shifokor topilmadi"}}});
  return *named;
}

// The body is schema-checked before the write starts. Reference checks, choosing the referrer, the
// insert and the reload then share one transaction, so a refusal at any step rolls back the whole
// creation.
Response create(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const json fields = checked_body("CreateServiceReferralSchema", ctx);
  json row = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    check_references(c, clinic, fields);
    const std::string doctor = referring_doctor(c, who, ctx);
    const std::string id = insert_referral(c, clinic, fields, doctor, who.user_id);
    // The reload runs before commit inside the same transaction, so it sees the new row with its
    // joins, which is answered with 201.
    auto made = load_referral(c, clinic, id);
    tx.commit();
    return *made;
  });
  patients::hide_nested_for(who, row);
  return Response::json(row, 201);
}

// A request without a JSON body cancels with no reason. A given reason may be up to 500 characters
// and may span lines.
std::optional<std::string> cancel_reason(const RequestContext& ctx) {
  if (!ctx.has_json_body)
    return std::nullopt;
  BodyFields f(ctx.body);
  auto reason = f.text("reason", {.max = 500, .lines = true});
  f.done();
  return reason;
}

// The current status is read and then moved inside one write transaction. For example, complete on
// a pending referral finds no rule and gets a 409 with the refusal text, while receive on pending
// moves it to received.
Response move(tulpor::db::Database& db, RequestContext& ctx, Move action) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const std::string id = ctx.param("id");
  // Only a cancel reads the body; receive and complete never parse it.
  const auto reason = action == Move::Cancel ? cancel_reason(ctx) : std::nullopt;
  json row = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const auto from = status_of(c, clinic, id);
    if (!from)
      throw referral_not_found();
    const auto to = next_status(*from, action);
    if (!to)
      throw ApiError(409, "INVALID_STATE", refusal_message(*from, action));
    // The status just read is passed as `from`, so the update applies only while the referral
    // still has that status.
    move_status(c, clinic, id, *from, std::string(*to), who.user_id, reason);
    auto moved = load_referral(c, clinic, id);
    tx.commit();
    return *moved;
  });
  patients::hide_nested_for(who, row);
  return Response::json(row);
}

}  // namespace

// Every route here is added to the signed-in group, so principal(ctx) is set in each handler.
// Listing needs patients.view, creating needs any one of kCreateRights, and the three moves share
// kMoveRights.
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  signed_in.get("/referrals",
                needs("patients.view", [&db](RequestContext& ctx) { return list(db, ctx); }));
  signed_in.post("/referrals",
                 needs_any(kCreateRights, [&db](RequestContext& ctx) { return create(db, ctx); }));
  signed_in.patch("/referrals/:id/receive", needs_any(kMoveRights, [&db](RequestContext& ctx) {
                    return move(db, ctx, Move::Receive);
                  }));
  signed_in.patch("/referrals/:id/complete", needs_any(kMoveRights, [&db](RequestContext& ctx) {
                    return move(db, ctx, Move::Complete);
                  }));
  signed_in.patch("/referrals/:id/cancel", needs_any(kMoveRights, [&db](RequestContext& ctx) {
                    return move(db, ctx, Move::Cancel);
                  }));
}

}  // namespace tulpor::api::referrals
