// Tables over every route of the server, taken from the router itself (api/route_list.h) and
// checked against the real binary: every clinic route refuses a request without a valid token,
// and another clinic's owner reaches no record of this clinic by its id, changes nothing trying,
// and finds none of its rows in a list. A route added later is in the token table at once; one
// with a path parameter must get a row in the clinic table, or the test fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "api/route_list.h"
#include "auth/crypto.h"
#include "auth/jwt.h"
#include "db/migrations.h"
#include "http_client.h"
#include "money_helpers.h"
#include "test_database.h"
#include "token_claims.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;
using tulpor::api::RouteShape;

constexpr const char* kApi = "/api/v1/";
constexpr const char* kUnknownId = "00000000-0000-4000-8000-000000000000";

const std::vector<RouteShape>& server_routes() {
  static const auto all =
      tulpor::api::server_routes(tulpor::db::embedded_migrations(tulpor::db::Engine::Sqlite));
  return all;
}

std::string key_of(const RouteShape& r) {
  return r.method + " " + r.pattern;
}
bool is_api(const RouteShape& r) {
  return r.pattern.starts_with(kApi);
}
bool has_parameter(const RouteShape& r) {
  return r.pattern.find("/:") != std::string::npos;
}
verb verb_of(const RouteShape& r) {
  return boost::beast::http::string_to_verb(r.method);
}

// The pattern with each ":name" replaced by values[name] (an unknown id when not given).
std::string fill(const std::string& pattern, const std::map<std::string, std::string>& values) {
  std::string out;
  std::size_t at = 0;
  while (at < pattern.size()) {
    const auto colon = pattern.find("/:", at);
    if (colon == std::string::npos) {
      out += pattern.substr(at);
      break;
    }
    out += pattern.substr(at, colon + 1 - at);
    const auto end = std::min(pattern.find('/', colon + 1), pattern.size());
    const std::string name = pattern.substr(colon + 2, end - colon - 2);
    const auto given = values.find(name);
    out += given != values.end() ? given->second : std::string(kUnknownId);
    at = end;
  }
  return out;
}

// Routes under /api/v1 that answer without a signed-in caller, each with its reason.
const std::map<std::string, std::string>& public_routes() {
  static const std::map<std::string, std::string> routes = {
      {"GET /api/v1/health", "the liveness probe of scripts and process supervisors"},
      {"POST /api/v1/public-bot/magic-token/consume",
       "a patient's one-time sign-in link: the link's token is the credential"},
  };
  return routes;
}

// Every row of every table of the store, as text: what a refused request must leave as it was.
std::string store_snapshot(const std::filesystem::path& data_dir) {
  auto c = open_store(data_dir);
  const auto tables = store_tables(c);
  std::string out;
  for (const auto& table : tables) {
    out += "## " + table + "\n";
    auto rows = c.prepare("SELECT * FROM \"" + table + "\"");
    std::vector<std::string> lines;
    while (rows.step()) {
      std::string line;
      for (int i = 0; i < rows.column_count(); ++i)
        line += (rows.column_is_null(i) ? std::string("NULL") : rows.column_text(i)) + "|";
      lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end());
    for (const auto& line : lines)
      out += line + "\n";
  }
  return out;
}

// The ids of every row that belongs to `clinic_id` (tables with both an id and a clinic_id).
std::set<std::string> ids_of_clinic(const std::filesystem::path& data_dir,
                                    const std::string& clinic_id) {
  auto c = open_store(data_dir);
  const auto tables = store_tables(c, {"clinic_id", "id"});
  std::set<std::string> ids;
  for (const auto& table : tables) {
    auto rows = c.prepare("SELECT CAST(id AS TEXT) FROM \"" + table + "\" WHERE clinic_id = ?1");
    rows.bind(1, clinic_id);
    while (rows.step())
      ids.insert(rows.column_text(0));
  }
  return ids;
}

// The first of `ids` that `body` names, "" when none. Ids shorter than a UUID (integer keys)
// would match by chance and are left out.
std::string named_id(const json& body, const std::set<std::string>& ids) {
  const std::string text = body.dump();
  for (const auto& id : ids)
    if (id.size() >= 32 && text.find(id) != std::string::npos)
      return id;
  return "";
}

class RouteTablesTest : public DemoClinicTest {
 protected:
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    // This clinic's records, one of each kind a route names by id.
    patient_ = made(as("receptionist", verb::post, "/api/v1/patients",
                       {{"full_name", "Zarina Sodiqova"}, {"phone", "+998 93 777 88 99"}}));
    service_ = made(as("clinic_admin", verb::post, "/api/v1/catalog/services",
                       {{"name_i18n", {{"uz-Latn", "UZI Alfa"}}}, {"price_uzs", 50000}}));
    operator_ = make_operator(*clinic_, "Kamola Ergasheva", "4321");
    schedule_ = made(as("clinic_admin", verb::post, "/api/v1/shift-schedules",
                        {{"name_i18n", {{"uz-Latn", "Bizning smena"}}},
                         {"start_time", "08:00"},
                         {"end_time", "20:00"},
                         {"days_of_week", {1, 2, 3, 4, 5, 6, 7}}}));
    assignment_ =
        made(as("clinic_admin", verb::post, "/api/v1/shift-schedules/" + schedule_ + "/assignments",
                {{"operator_id", operator_}}));
    shift_ = made(as("cashier", verb::post, "/api/v1/shifts/open",
                     {{"operator_id", operator_}, {"pin", "4321"}, {"opening_cash_uzs", 10000}}));
    deposit_ = made(as("clinic_admin", verb::post, "/api/v1/cashier/safe-deposit",
                       {{"amount_uzs", 40000}, {"reason", "Boshqa klinika tekshiruvi"}}));
    invoice_ = made(as("cashier", verb::post, "/api/v1/payment-qr",
                       {{"provider", "click"}, {"amount_uzs", 1000}, {"flow", "customer_scan"}}));
    pass_code_ = pass_code_on(invoice_);
    entry_ = made(as("receptionist", verb::post, "/api/v1/queues", {{"patient_id", patient_}}));
    referral_ = made(as("doctor", verb::post, "/api/v1/referrals",
                        {{"patient_id", patient_}, {"referral_kind", "service"}}));
    appointment_ =
        made(as("receptionist", verb::post, "/api/v1/appointments",
                {{"patient_id", patient_}, {"scheduled_at", "2026-12-20T09:00:00+05:00"}}));
    printer_ = made(as("clinic_owner", verb::post, "/api/v1/thermal-printers",
                       {{"name", "Kassa"},
                        {"connection_type", "lan"},
                        {"ip_address", "127.0.0.1"},
                        {"port", 9100}}));
    const auto sale = as("receptionist", verb::post, "/api/v1/reception/checkout",
                         {{"patient", {{"id", patient_}}},
                          {"items",
                           {{{"service_id", service_},
                             {"quantity", 1},
                             {"unit_price_uzs", 50000},
                             {"discount_uzs", 0}}}},
                          {"payment_method", "cash"},
                          {"paid_amount_uzs", 50000},
                          {"debt_uzs", 0}});
    ASSERT_EQ(sale.status, 201u) << sale.body;
    transaction_ = sale.body["transaction_id"];
    expense_ = made(as("cashier", verb::post, "/api/v1/cashier/expenses",
                       {{"amount_uzs", 1000}, {"description", "Qog'oz"}}));
    note_ = made(as("cashier", verb::post, "/api/v1/journal/notes",
                    {{"ref_type", "transaction"}, {"ref_id", transaction_}, {"note", "Izoh"}}));
    request_ = tulpor::auth::new_uuid();
    execute(clinic_->data_dir(),
            "INSERT INTO appointment_requests (id, clinic_id, patient_name_snapshot, "
            "patient_phone_snapshot, created_at) VALUES ('" +
                request_ + "', '" + clinic_id_of(token("clinic_owner")) +
                "', 'Ali Valiyev', '+998901112233', '2026-12-16T08:00:00.000Z')");
    nurse_row_ =
        made(as("clinic_admin", verb::post, "/api/v1/nurse/schedules",
                {{"nurse_id", clinic_->user_id("nurse")}, {"floor", 3}, {"day_of_week", 5}}));

    template_ = made(as("doctor", verb::post, "/api/v1/doctor/templates",
                        {{"name", "Bronxit shabloni"}, {"diagnosis_code", "J20.9"}}));
    // A doctor's file record, as the workspace leaves it after its upload to the storage.
    file_ = tulpor::auth::new_uuid();
    execute(clinic_->data_dir(),
            "INSERT INTO patient_files (id, clinic_id, patient_id, kind, title, bucket, "
            "storage_path, size_bytes, created_at) VALUES ('" +
                file_ + "', '" + clinic_id_of(token("clinic_owner")) + "', '" + patient_ +
                "', 'xray', 'Rentgen', 'clinic-media', 'x/patient-files/" + patient_ +
                "/1.png', 10, '2026-12-16T08:00:00.000Z')");

    // The other clinic, with a few rows of its own.
    other_ = clinic_->found_clinic("owner@route-beta.uz", "route-beta", "Beta");
    their_patient_ = made(theirs(verb::post, "/api/v1/patients", {{"full_name", "Zarina Beta"}}));
    made(theirs(verb::post, "/api/v1/catalog/services",
                {{"name_i18n", {{"uz-Latn", "UZI Gamma"}}}, {"price_uzs", 1000}}));
    made(theirs(verb::post, "/api/v1/shift-operators",
                {{"full_name", "Beta Navbatchi"}, {"pin", "9876"}}));
    their_schedule_ = made(theirs(verb::post, "/api/v1/shift-schedules",
                                  {{"name_i18n", {{"uz-Latn", "Beta smena"}}},
                                   {"start_time", "09:00"},
                                   {"end_time", "18:00"},
                                   {"days_of_week", {1, 2, 3, 4, 5, 6, 7}}}));
    const auto entry = theirs(verb::post, "/api/v1/queues", {{"patient_id", their_patient_}});
    their_entry_ = made(entry);
    their_ticket_ = entry.body.value("ticket_no", "");
  }

  static std::filesystem::path db() { return clinic_->data_dir(); }
  static Reply theirs(verb method, const std::string& target, const json& body = nullptr) {
    return call(port(), method, target, body, other_);
  }
  // The id of a record just made; fails the suite's set-up when it was not.
  static std::string made(const Reply& r) {
    EXPECT_TRUE(r.status == 200u || r.status == 201u) << r.body;
    return r.body.is_object() ? r.body.value("id", "") : "";
  }
  // The customer's pass code the sandbox payment page shows for an invoice.
  static std::string pass_code_on(const std::string& invoice) {
    const auto page = fetch(port(), verb::get, "/sandbox/pay/" + invoice);
    std::smatch m;
    const std::string body = page.body();
    if (!std::regex_search(body, m, std::regex("<div class=\"code\">([0-9]+)</div>")))
      return "";
    return m[1];
  }
  static std::string clinic_id_of(const std::string& bearer) {
    return payload_of(bearer)["app_metadata"]["clinic_id"];
  }

  static inline std::string patient_, service_, operator_, schedule_, assignment_, shift_, deposit_,
      invoice_, pass_code_, entry_, referral_, appointment_, printer_, nurse_row_, transaction_,
      request_, expense_, note_, template_, file_;
  static inline std::string other_, their_patient_, their_schedule_, their_entry_, their_ticket_;
};

TEST_F(RouteTablesTest, EveryClinicRouteRefusesAMissingOrBadToken) {
  const std::string good = token("receptionist");
  const tulpor::auth::AccessClaims c = claims_of(good);
  auto expired = c;
  expired.issued_at -= 7200;
  expired.expires_at = c.issued_at - 1;
  const std::string key = signing_key(clinic_->data_dir());
  // The same claims with the right key pass: each case below fails for what it changes.
  ASSERT_EQ(
      call(port(), verb::get, "/api/v1/auth/me", nullptr, tulpor::auth::sign_access_token(c, key))
          .status,
      200u);
  const std::vector<std::pair<std::string, std::string>> tokens = {
      {"no token", ""},
      {"not a token", "garbage"},
      {"wrong key", tulpor::auth::sign_access_token(c, "another key")},
      {"expired, right key", tulpor::auth::sign_access_token(expired, key)},
  };

  std::size_t checked = 0;
  for (const auto& route : server_routes()) {
    if (!is_api(route) || public_routes().contains(key_of(route)))
      continue;
    ++checked;
    const std::string target = fill(route.pattern, {{"entity", "services"}});
    for (const auto& [what, bearer] : tokens) {
      SCOPED_TRACE(key_of(route) + ", " + what);
      const auto r = call(port(), verb_of(route), target,
                          route.method == "GET" ? json(nullptr) : json::object(), bearer);
      EXPECT_EQ(r.status, 401u) << r.body;
      EXPECT_EQ(r.body["error"]["code"], "UNAUTHORIZED") << r.body;
      EXPECT_TRUE(r.body["error"]["message"].is_string() &&
                  !r.body["error"]["message"].get<std::string>().empty())
          << r.body;
    }
  }
  EXPECT_GT(checked, 50u) << "the router's list reached this test";

  // The public list names only routes that exist and answer without a token.
  for (const auto& [route_key, reason] : public_routes()) {
    const auto found = std::find_if(server_routes().begin(), server_routes().end(),
                                    [&](const RouteShape& r) { return key_of(r) == route_key; });
    ASSERT_NE(found, server_routes().end()) << route_key << " is public but not a route";
    const auto r = call(port(), verb_of(*found), found->pattern,
                        found->method == "GET" ? json(nullptr) : json::object(), "");
    EXPECT_NE(r.status, 401u) << route_key << " (" << reason << ")";
  }
  // Outside /api/v1 only the sign-in service (its own protocol), the sandbox provider's
  // payment page (the invoice id is its key), the desktop program's published releases (signed
  // files, no clinic data) and the file storage (its own protocol; clinic scope, rights and
  // signed links in storage_test.cpp) are served; a new prefix must be looked at here.
  for (const auto& route : server_routes()) {
    EXPECT_TRUE(is_api(route) || route.pattern.starts_with("/auth/v1/") ||
                route.pattern.starts_with("/sandbox/pay/") || route.pattern == "/download/:file" ||
                route.pattern.starts_with("/storage/v1/"))
        << key_of(route);
  }
}

// `tulpor-server routes` prints the same list, needing no data folder and opening no port.
TEST(RoutesCommand, PrintsTheRoutersList) {
  const auto r = run_server({"routes"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(json::parse(r.out, nullptr, false), tulpor::api::route_list_json(server_routes()));
  EXPECT_EQ(r.out.find("listening"), std::string::npos);
  EXPECT_EQ(run_server({"routes", "--port", "0"}).exit_code, 2);
}

// What the other clinic's owner gets from a route with a path parameter, given this clinic's
// records. Every /api/v1 route with a parameter needs at least one row: the test fails for a
// route without one.
struct ClinicCase {
  ClinicCase(std::string route_, std::map<std::string, std::string> params_, json body_ = nullptr,
             unsigned status_ = 404, std::string why_ = {})
      : route(std::move(route_)),
        params(std::move(params_)),
        body(std::move(body_)),
        status(status_),
        why(std::move(why_)) {}
  std::string route;                          // "PATCH /api/v1/patients/:id"
  std::map<std::string, std::string> params;  // the path's values; "?": a query to add
  json body;
  unsigned status;  // 404: refused as if the record did not exist
  std::string why;  // for rows that are not "this clinic's record by its id"
};

TEST_F(RouteTablesTest, AnotherClinicReachesNoRecordByItsId) {
  const std::vector<ClinicCase> cases = {
      {"GET /api/v1/patients/:id", {{"id", patient_}}},
      {"PATCH /api/v1/patients/:id", {{"id", patient_}}, {{"city", "Nukus"}}},
      {"DELETE /api/v1/patients/:id", {{"id", patient_}}},
      {"GET /api/v1/catalog/:entity",
       {{"entity", "services"}},
       nullptr,
       200,
       "a kind, not a record: their own list (the list test reads it)"},
      {"POST /api/v1/catalog/:entity",
       {{"entity", "services"}},
       json::object(),
       422,
       "a kind, not a record: a row of their own, here refused for its empty body"},
      {"PATCH /api/v1/catalog/:entity/:id",
       {{"entity", "services"}, {"id", service_}},
       {{"price_uzs", 1}}},
      {"DELETE /api/v1/catalog/:entity/:id", {{"entity", "services"}, {"id", service_}}},
      {"POST /api/v1/catalog/:entity/:id/restore", {{"entity", "services"}, {"id", service_}}},
      {"GET /api/v1/catalog/:entity/:id/history", {{"entity", "services"}, {"id", service_}}},
      {"PATCH /api/v1/shift-operators/:id", {{"id", operator_}}, {{"sort_order", 9}}},
      {"POST /api/v1/shift-operators/:id/pin", {{"id", operator_}}, {{"pin", "0000"}}},
      {"POST /api/v1/shift-operators/:id/unlock-pin", {{"id", operator_}}, json::object()},
      {"DELETE /api/v1/shift-operators/:id", {{"id", operator_}}},
      {"PATCH /api/v1/shift-schedules/:id", {{"id", schedule_}}, {{"code", "X"}}},
      {"DELETE /api/v1/shift-schedules/:id", {{"id", schedule_}}},
      {"GET /api/v1/shift-schedules/:id/assignments", {{"id", schedule_}}},
      {"POST /api/v1/shift-schedules/:id/assignments",
       {{"id", schedule_}},
       {{"operator_id", operator_}}},
      {"POST /api/v1/shift-schedules/:id/assignments",
       {{"id", their_schedule_}},
       {{"operator_id", operator_}},
       422,
       "their own schedule cannot take this clinic's operator"},
      {"DELETE /api/v1/shift-schedules/assignments/:assignmentId", {{"assignmentId", assignment_}}},
      {"GET /api/v1/shifts/:id/expected-cash", {{"id", shift_}}},
      {"PATCH /api/v1/shifts/:id/close", {{"id", shift_}}, {{"actual_cash_uzs", 0}}},
      {"PATCH /api/v1/cashier/safe-deposit/:id",
       {{"id", deposit_}},
       {{"amount_uzs", 1000}, {"reason", "Tuzatish"}}},
      {"DELETE /api/v1/cashier/safe-deposit/:id", {{"id", deposit_}}},
      {"GET /api/v1/payment-qr/:id/status", {{"id", invoice_}}},
      {"POST /api/v1/payment-qr/:id/verify-pass",
       {{"id", invoice_}},
       {{"customer_token", pass_code_}}},
      {"POST /api/v1/payment-qr/:id/cancel", {{"id", invoice_}}},
      {"PATCH /api/v1/queues/:id/call", {{"id", entry_}}},
      {"PATCH /api/v1/queues/:id/accept", {{"id", entry_}}},
      {"PATCH /api/v1/queues/:id/complete", {{"id", entry_}}},
      {"PATCH /api/v1/queues/:id/skip", {{"id", entry_}}},
      {"PATCH /api/v1/referrals/:id/receive", {{"id", referral_}}},
      {"PATCH /api/v1/referrals/:id/complete", {{"id", referral_}}},
      {"PATCH /api/v1/referrals/:id/cancel", {{"id", referral_}}},
      {"DELETE /api/v1/appointments/:id", {{"id", appointment_}}},
      {"PATCH /api/v1/thermal-printers/:id", {{"id", printer_}}, {{"name", "Begona"}}},
      {"PATCH /api/v1/thermal-printers/:id/delete", {{"id", printer_}}, json::object()},
      {"PATCH /api/v1/nurse/schedules/:id/delete", {{"id", nurse_row_}}, json::object()},
      {"GET /api/v1/doctor/patients/:id/clinical", {{"id", patient_}}},
      {"GET /api/v1/doctor/patients/:id/files", {{"id", patient_}}},
      {"GET /api/v1/doctor/patients/:id/financial", {{"id", patient_}}},
      {"GET /api/v1/doctor/patients/:id/history", {{"id", patient_}}},
      {"POST /api/v1/doctor/patients/:id/history",
       {{"id", patient_}},
       {{"allergies", {"Penitsillin"}}}},
      {"POST /api/v1/doctor/files/:id/delete", {{"id", file_}}, json::object()},
      {"POST /api/v1/doctor/templates/:id", {{"id", template_}}, {{"name", "Begona shablon"}}},
      {"POST /api/v1/doctor/templates/:id/delete", {{"id", template_}}, json::object()},
      {"POST /api/v1/doctor/templates/:id/use", {{"id", template_}}, json::object()},
      {"PATCH /api/v1/transactions/:id/items",
       {{"id", transaction_}},
       {{"pin", "0000"},
        {"items", {{{"service_id", service_}, {"quantity", 1}, {"unit_price_uzs", 1}}}}}},
      {"DELETE /api/v1/transactions/:id",
       {{"id", transaction_}},
       {{"reason", "dublikat"}, {"pin", "0000"}}},
      {"GET /api/v1/transactions/:id", {{"id", transaction_}}},
      {"PATCH /api/v1/transactions/:id/void", {{"id", transaction_}}, {{"reason", "Xato to'lov"}}},
      {"GET /api/v1/shifts/:id/report", {{"id", shift_}}},
      {"GET /api/v1/cashier/shifts/:id/breakdown", {{"id", shift_}}},
      {"GET /api/v1/cashier/patients/:id/balance", {{"id", patient_}}},
      {"PATCH /api/v1/cashier/expenses/:id/void", {{"id", expense_}}, json::object()},
      {"GET /api/v1/patients/:id/timeline", {{"id", patient_}}},
      {"GET /api/v1/patients/:id/login", {{"id", patient_}}},
      {"POST /api/v1/patients/:id/login",
       {{"id", patient_}},
       {{"username", "beta_login"}, {"password", "Ab3dEf7hJk"}}},
      {"PATCH /api/v1/patients/:id/login/password",
       {{"id", patient_}},
       {{"password", "Ab3dEf7hJk"}}},
      {"DELETE /api/v1/patients/:id/login", {{"id", patient_}}},
      {"PATCH /api/v1/clinic/appointment-requests/:id/respond",
       {{"id", request_}},
       {{"action", "confirm"}}},
      {"GET /api/v1/journal/notes/:refType/:refId",
       {{"refType", "transaction"}, {"refId", transaction_}},
       nullptr,
       200,
       "their own notes on that entry: none"},
      {"PATCH /api/v1/journal/notes/:id", {{"id", note_}}, {{"note", "begona"}}},
      {"DELETE /api/v1/journal/notes/:id", {{"id", note_}}},
      {"DELETE /api/v1/journal/layout/overrides/:sourceKey",
       {{"sourceKey", "transaction"}},
       nullptr,
       200,
       "their own clinic's override of the source, which it does not have: nothing removed"},
      // Queries and bodies that name this clinic's records are refused like an unknown id.
      {"GET /api/v1/reception/open-debts",
       {{"?", "?patient_id=" + patient_}},
       nullptr,
       422,
       "their desk asks for this clinic's patient"},
      {"GET /api/v1/reception/open-appointments",
       {{"?", "?patient_id=" + patient_}},
       nullptr,
       200,
       "a list of their clinic's visits: empty, though this clinic's patient has one"},
      {"POST /api/v1/cashier/debt-payment",
       {},
       {{"patient_id", patient_}, {"amount_uzs", 1000}, {"payment_method", "card"}},
       422,
       "their payment names this clinic's patient"},
      {"POST /api/v1/payment-qr",
       {},
       {{"provider", "click"}, {"amount_uzs", 1000}, {"patient_id", patient_}},
       422,
       "their invoice names this clinic's patient"},
      {"POST /api/v1/shift-operators",
       {},
       {{"full_name", "Beta Ikki"}, {"pin", "9876"}, {"profile_id", clinic_->user_id("cashier")}},
       422,
       "their operator links a member of this clinic"},
  };

  // The table against the router: a row for every route with a parameter, none for a route
  // that does not exist.
  std::set<std::string> covered;
  for (const auto& c : cases)
    covered.insert(c.route);
  for (const auto& route : server_routes()) {
    if (is_api(route) && has_parameter(route)) {
      EXPECT_TRUE(covered.contains(key_of(route)))
          << key_of(route) << " names a record: add its row to this table";
    }
  }
  std::map<std::string, RouteShape> by_key;
  for (const auto& route : server_routes())
    by_key.emplace(key_of(route), route);

  const auto ours = ids_of_clinic(db(), clinic_id_of(token("clinic_owner")));
  ASSERT_TRUE(ours.contains(patient_) && ours.contains(invoice_)) << "the id reader works";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.route + (c.why.empty() ? "" : " (" + c.why + ")"));
    ASSERT_TRUE(by_key.contains(c.route)) << "no such route";
    const auto& route = by_key.at(c.route);
    const auto before = store_snapshot(db());
    const auto query = c.params.find("?");
    const auto r = theirs(
        verb_of(route),
        fill(route.pattern, c.params) + (query == c.params.end() ? "" : query->second), c.body);
    EXPECT_EQ(r.status, c.status) << r.body;
    if (r.status >= 400) {
      EXPECT_TRUE(r.body["error"]["code"].is_string()) << r.body;
    }
    EXPECT_EQ(named_id(r.body, ours), "") << r.body;
    EXPECT_EQ(store_snapshot(db()), before) << "a refused request changed the store";
  }

  // Nor does a record of this clinic answer through another kind's path.
  EXPECT_EQ(as("clinic_admin", verb::patch, "/api/v1/catalog/rooms/" + service_, {{"price_uzs", 1}})
                .status,
            404u);
  // This clinic's records are as they were, and its own desk still reaches them.
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/shifts/active").body["id"], shift_);
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/payment-qr/" + invoice_ + "/status").body["status"],
            "pending");
  EXPECT_EQ(
      as("cashier", verb::get, "/api/v1/shift-schedules/" + schedule_ + "/assignments").body.size(),
      1u);
}

// The query of a list route where its default would hide rows (archived ones, later pages) or
// where it needs one; "{patient}" is a patient of the caller's own clinic.
const std::map<std::string, std::string>& list_queries() {
  static const std::map<std::string, std::string> queries = {
      {"/api/v1/patients", "?pageSize=100"},
      {"/api/v1/catalog/services", "?pageSize=100&includeArchived=true"},
      {"/api/v1/shift-operators", "?includeArchived=true"},
      {"/api/v1/shift-schedules", "?includeArchived=true"},
      {"/api/v1/reception/open-appointments", "?patient_id={patient}"},
      {"/api/v1/reception/open-debts", "?patient_id={patient}"},
  };
  return queries;
}

std::string list_target(const std::string& path, const std::string& own_patient) {
  const auto q = list_queries().find(path);
  if (q == list_queries().end())
    return path;
  std::string query = q->second;
  if (const auto at = query.find("{patient}"); at != std::string::npos)
    query.replace(at, 9, own_patient);
  return path + query;
}

TEST_F(RouteTablesTest, ListsShowOnlyTheCallersClinic) {
  // Every list of the router, read by each clinic: none names a row of the other.
  std::vector<std::string> lists;
  for (const auto& route : server_routes()) {
    if (!is_api(route) || route.method != "GET" || public_routes().contains(key_of(route)))
      continue;
    if (!has_parameter(route))
      lists.push_back(route.pattern);
    else if (route.pattern == "/api/v1/catalog/:entity")
      lists.push_back(fill(route.pattern, {{"entity", "services"}}));
  }
  ASSERT_GT(lists.size(), 20u);
  const auto ours = ids_of_clinic(db(), clinic_id_of(token("clinic_owner")));
  const auto their_ids = ids_of_clinic(db(), clinic_id_of(other_));
  ASSERT_TRUE(their_ids.contains(their_patient_) && their_ids.contains(their_entry_));
  for (const auto& path : lists) {
    SCOPED_TRACE(path);
    const auto mine = theirs(verb::get, list_target(path, their_patient_));
    EXPECT_EQ(mine.status, 200u) << mine.body;
    EXPECT_EQ(named_id(mine.body, ours), "") << mine.body;
    const auto owner = as("clinic_owner", verb::get, list_target(path, patient_));
    EXPECT_EQ(owner.status, 200u) << owner.body;
    EXPECT_EQ(named_id(owner.body, their_ids), "") << owner.body;
  }

  // What the other clinic's lists hold: its own rows, and money figures of its own (none).
  const auto found = theirs(verb::get, "/api/v1/patients?q=zarina");
  ASSERT_EQ(found.body["total"], 1) << found.body;
  EXPECT_EQ(found.body["items"][0]["full_name"], "Zarina Beta");
  EXPECT_EQ(theirs(verb::get, "/api/v1/patients?q=777").body["total"], 0);
  const auto our_find = as("doctor", verb::get, "/api/v1/patients?q=zarina");
  ASSERT_EQ(our_find.body["total"], 1) << our_find.body;
  EXPECT_EQ(our_find.body["items"][0]["full_name"], "Zarina Sodiqova");

  const auto catalog = theirs(verb::get, "/api/v1/catalog/services");
  ASSERT_EQ(catalog.body["total"], 1) << catalog.body;
  EXPECT_EQ(catalog.body["items"][0]["name"], "UZI Gamma");
  EXPECT_EQ(theirs(verb::get, "/api/v1/services").body.size(), 1u);
  EXPECT_EQ(theirs(verb::get, "/api/v1/doctors").body, json::array());
  EXPECT_EQ(as("clinic_owner", verb::get, "/api/v1/catalog/services?q=gamma&includeArchived=true")
                .body["total"],
            0);

  const auto operators = theirs(verb::get, "/api/v1/shift-operators?includeArchived=true");
  ASSERT_EQ(operators.body.size(), 1u) << operators.body;
  EXPECT_EQ(operators.body[0]["full_name"], "Beta Navbatchi");
  EXPECT_EQ(theirs(verb::get, "/api/v1/shift-schedules?includeArchived=true").body.size(), 1u);
  const auto day = theirs(verb::get, "/api/v1/shift-schedules/for-date?date=2026-12-15");
  ASSERT_EQ(day.body.size(), 1u) << day.body;
  EXPECT_EQ(day.body[0]["name_i18n"]["uz-Latn"], "Beta smena");

  EXPECT_TRUE(theirs(verb::get, "/api/v1/shifts/active").body.is_null());
  EXPECT_EQ(theirs(verb::get, "/api/v1/shifts").body, json::array());
  EXPECT_EQ(theirs(verb::get, "/api/v1/cashier/safe-balance").body["safe_balance_uzs"], 0);
  EXPECT_EQ(theirs(verb::get, "/api/v1/cashier/cash-on-hand").body["cash_on_hand_uzs"], 0);
  EXPECT_EQ(theirs(verb::get, "/api/v1/cashier/safe-entries").body, json::array());
  EXPECT_EQ(theirs(verb::get, "/api/v1/cashier/debtors").body, json::array());

  // The queue: each clinic counts its own tickets, and this clinic's desk calling next until
  // its line is empty never takes the other clinic's patient.
  EXPECT_EQ(their_ticket_, "001");
  const auto board = theirs(verb::get, "/api/v1/queues/kanban");
  ASSERT_EQ(board.body["by_status"]["waiting"].size(), 1u) << board.body;
  EXPECT_EQ(board.body["by_status"]["waiting"][0]["id"], their_entry_);
  EXPECT_EQ(theirs(verb::get, "/api/v1/queues/count").body["count"], 1);
  bool emptied = false;
  for (int guard = 0; guard < 200 && !emptied; ++guard) {
    const auto next = as("receptionist", verb::post, "/api/v1/queues/call-next", json::object());
    emptied = next.status == 409u;
    if (!emptied) {
      ASSERT_EQ(next.status, 200u) << next.body;
      EXPECT_EQ(named_id(next.body, their_ids), "") << "called the other clinic's patient";
    }
  }
  EXPECT_TRUE(emptied) << "this clinic's line never emptied";
  const auto waiting = theirs(verb::get, "/api/v1/queues?status=waiting");
  ASSERT_EQ(waiting.body.size(), 1u) << waiting.body;
  EXPECT_EQ(waiting.body[0]["id"], their_entry_);
}

}  // namespace
}  // namespace tulpor::testing::clinic
