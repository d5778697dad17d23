// Every route that reads or moves money against every role of the demo clinic, on the real
// binary: the status each role gets is written in one table, cell by cell (a refusal is 403
// FORBIDDEN; an allowed call answers what its handler answers for the probe body: the figures,
// 404 for an unknown id, 422 for an empty body), and nothing any cell does moves money. Then
// per-member override maps, stored as the staff screens will store them, open and close those
// routes for that member alone at the next request with the same token.
#include <gtest/gtest.h>

#include <sstream>

#include "money_helpers.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// The columns of the table, in order.
const std::vector<std::string> kRoles = {
    "clinic_owner", "clinic_admin",   "doctor",      "receptionist", "cashier",
    "pharmacist",   "lab_technician", "radiologist", "nurse",        "staff"};

constexpr const char* kUnknown = "00000000-0000-4000-8000-000000000000";

struct MoneyRoute {
  verb method;
  std::string path;   // `{id}` stands for an id the clinic does not have
  std::string right;  // the cashier.* key the route needs
  std::string cells;  // the status of each role of kRoles, in order
};

constexpr verb GET = verb::get, POST = verb::post, PATCH = verb::patch, DELETE = verb::delete_;
const std::string VIEW = "view", PAY = "accept_payment", CLOSE = "close_shift", VOID = "void";

// What a call of the table sends: an empty object to a write, nothing to a read or a removal.
json body_of(const MoneyRoute& r) {
  return r.method == verb::post || r.method == verb::patch ? json::object() : json(nullptr);
}

std::string path_of(const MoneyRoute& r) {
  std::string p = r.path;
  if (const auto at = p.find("{id}"); at != std::string::npos)
    p.replace(at, 4, kUnknown);
  return "/api/v1" + p;
}

std::vector<unsigned> statuses(const std::string& cells) {
  std::istringstream in(cells);
  std::vector<unsigned> out;
  for (unsigned s = 0; in >> s;)
    out.push_back(s);
  return out;
}

// Who may do what with money: each route with the right it needs (VIEW: cashier.view, PAY:
// cashier.accept_payment, CLOSE: cashier.close_shift, VOID: cashier.void (the journal's
// corrections of a payment, which need the journal PIN besides); manual safe deposits and corrections need
// an administrative role besides) and the status each role gets. Writes send an empty body.
// clang-format off
const std::vector<MoneyRoute> kMoneyRoutes = {
//                                                  own adm doc rec cas pha lab rad nur stf
  {GET,   "/shifts/active",               VIEW,  "200 200 403 200 200 403 403 403 403 403"},
  {GET,   "/shifts/recent-closed",        VIEW,  "200 200 403 200 200 403 403 403 403 403"},
  {GET,   "/shifts",                      VIEW,  "200 200 403 200 200 403 403 403 403 403"},
  {GET,   "/shifts/{id}/expected-cash",   VIEW,  "404 404 403 404 404 403 403 403 403 403"},
  {POST,  "/shifts/open",                 PAY,   "422 422 403 422 422 403 403 403 403 403"},
  {PATCH, "/shifts/{id}/close",           CLOSE, "422 422 403 422 422 403 403 403 403 403"},
  {POST,  "/shifts/active/verify-pin",    VIEW,  "422 422 403 422 422 403 403 403 403 403"},
  {GET,   "/cashier/cash-on-hand",        VIEW,  "200 200 403 200 200 403 403 403 403 403"},
  {GET,   "/cashier/cash-on-hand-entries",VIEW,  "200 200 403 200 200 403 403 403 403 403"},
  {GET,   "/cashier/safe-balance",        VIEW,  "200 200 403 200 200 403 403 403 403 403"},
  {GET,   "/cashier/safe-entries",        VIEW,  "200 200 403 200 200 403 403 403 403 403"},
  {POST,  "/cashier/safe-deposit",        VIEW,  "422 422 403 403 403 403 403 403 403 403"},
  {PATCH, "/cashier/safe-deposit/{id}",   VIEW,  "422 422 403 403 403 403 403 403 403 403"},
  {DELETE,"/cashier/safe-deposit/{id}",   VIEW,  "404 404 403 403 403 403 403 403 403 403"},
  {POST,  "/cashier/encash",              CLOSE, "422 422 403 422 422 403 403 403 403 403"},
  {POST,  "/cashier/adjustment",          VIEW,  "422 422 403 403 403 403 403 403 403 403"},
  {POST,  "/cashier/debt-payment",        PAY,   "422 422 403 422 422 403 403 403 403 403"},
  {GET,   "/cashier/debtors",             VIEW,  "200 200 403 200 200 403 403 403 403 403"},
  {GET,   "/cashier/top-debtors",         VIEW,  "200 200 403 200 200 403 403 403 403 403"},
  {GET,   "/cashier/kpis",                VIEW,  "200 200 403 200 200 403 403 403 403 403"},
  {POST,  "/reception/checkout",          PAY,   "422 422 403 422 422 403 403 403 403 403"},
  {GET,   "/reception/open-debts",        PAY,   "422 422 403 422 422 403 403 403 403 403"},
  {POST,  "/payment-qr",                  PAY,   "422 422 403 422 422 403 403 403 403 403"},
  {GET,   "/payment-qr/{id}/status",      PAY,   "404 404 403 404 404 403 403 403 403 403"},
  {POST,  "/payment-qr/{id}/verify-pass", PAY,   "422 422 403 422 422 403 403 403 403 403"},
  {POST,  "/payment-qr/{id}/cancel",      PAY,   "404 404 403 404 404 403 403 403 403 403"},
  {GET,   "/journal/feed",                VIEW,  "200 200 403 200 200 403 403 403 403 403"},
  {GET,   "/journal/summary",             VIEW,  "200 200 403 200 200 403 403 403 403 403"},
  {GET,   "/journal/layout",              VIEW,  "200 200 403 200 200 403 403 403 403 403"},
  {POST,  "/journal/pin/verify",          VIEW,  "422 422 403 422 422 403 403 403 403 403"},
  {PATCH, "/transactions/{id}/items",     VOID,  "422 422 403 403 403 403 403 403 403 403"},
  {DELETE,"/transactions/{id}",           VOID,  "422 422 403 403 403 403 403 403 403 403"},
};
// clang-format on

const MoneyRoute& route(verb method, const std::string& path) {
  for (const auto& r : kMoneyRoutes)
    if (r.method == method && r.path == path)
      return r;
  throw std::logic_error("no money route " + path);
}

class MoneyRoutesTest : public DemoClinicTest {
 protected:
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    // A second member of the doctor role, signed in with a session of their own.
    for (const auto& a : clinic_->accounts_file()) {
      if (!a.value("email", "").starts_with("doctor2@"))
        continue;
      const auto s = call(port(), verb::post, "/auth/v1/token?grant_type=password",
                          {{"email", a["email"]}, {"password", a["password"]}}, {});
      ASSERT_EQ(s.status, 200u) << s.body;
      second_doctor_ = s.body["access_token"];
    }
    ASSERT_FALSE(second_doctor_.empty());
  }

  // The status `bearer` gets on `r`, with the refusal's code checked.
  static unsigned status_of(const MoneyRoute& r, const std::string& bearer) {
    const auto reply = call(port(), r.method, path_of(r), body_of(r), bearer);
    if (reply.status == 403) {
      EXPECT_EQ(reply.body["error"]["code"], "FORBIDDEN") << path_of(r) << reply.body;
    }
    return reply.status;
  }
  // The status the role's column of the table gives `r`.
  static unsigned cell(const MoneyRoute& r, const std::string& role) {
    const auto all = statuses(r.cells);
    for (std::size_t i = 0; i < kRoles.size(); ++i)
      if (kRoles[i] == role)
        return all.at(i);
    throw std::logic_error("no role " + role);
  }

  // Changes the member of `role` in the store (an SQL SET clause); the token stays the same.
  static void set_member(const std::string& role, const std::string& set) {
    execute(clinic_->data_dir(), "UPDATE clinic_members SET " + set + " WHERE user_id = '" +
                                     clinic_->user_id(role) + "'");
  }
  void TearDown() override {
    for (const auto& role : kRoles)
      set_member(role, "permissions_override = NULL, custom_role_id = NULL");
  }

  static inline std::string second_doctor_;
};

TEST_F(MoneyRoutesTest, EveryMoneyRouteAnswersEveryRoleAsTheTableSays) {
  const auto entries_before = all_entries(clinic_->data_dir()).size();
  for (const auto& r : kMoneyRoutes) {
    const auto expected = statuses(r.cells);
    ASSERT_EQ(expected.size(), kRoles.size()) << r.path;
    for (std::size_t i = 0; i < kRoles.size(); ++i)
      EXPECT_EQ(status_of(r, token(kRoles[i])), expected[i]) << kRoles[i] << " " << r.path;
  }
  // A token of no one is 401 on every one of them.
  for (const auto& r : kMoneyRoutes)
    EXPECT_EQ(call(port(), r.method, path_of(r), body_of(r), "").status, 401u) << r.path;
  EXPECT_EQ(all_entries(clinic_->data_dir()).size(), entries_before);
}

TEST_F(MoneyRoutesTest, AGrantedRightOpensTheRoutesForThatMemberAloneAtTheNextRequest) {
  const auto& debtors = route(verb::get, "/cashier/debtors");
  const auto& kpis = route(verb::get, "/cashier/kpis");
  const auto& pay = route(verb::post, "/cashier/debt-payment");
  const auto& closing = route(verb::patch, "/shifts/{id}/close");
  EXPECT_EQ(status_of(debtors, token("doctor")), 403u);

  set_member("doctor", R"(permissions_override = '{"cashier.view": true}')");
  // The reads open for this doctor, with the same token; taking money stays closed.
  for (const auto* r : {&debtors, &kpis})
    EXPECT_EQ(status_of(*r, token("doctor")), cell(*r, "cashier")) << r->path;
  EXPECT_EQ(status_of(pay, token("doctor")), 403u);
  // The other doctor's rights are their role's.
  EXPECT_EQ(status_of(debtors, second_doctor_), 403u);

  set_member("doctor",
             R"(permissions_override = '{"cashier.view": true, "cashier.close_shift": true}')");
  EXPECT_EQ(status_of(closing, token("doctor")), cell(closing, "cashier"));
  EXPECT_EQ(status_of(closing, second_doctor_), 403u);

  // Revoked: closed again at the next request, whether the map is gone or says false.
  for (const char* revoke :
       {"permissions_override = NULL", R"(permissions_override = '{"cashier.view": false}')",
        R"(permissions_override = '{"cashier.view": "true"}')"}) {
    set_member("doctor", revoke);
    for (const auto* r : {&debtors, &kpis, &closing})
      EXPECT_EQ(status_of(*r, token("doctor")), 403u) << revoke << " " << r->path;
  }

  // A custom role grants the same way, and the member's own override still wins over it.
  execute(clinic_->data_dir(),
          "INSERT INTO custom_roles (id, clinic_id, name, base_role, permissions) SELECT "
          "'till-nurse', clinic_id, 'Hamshira (kassa)', 'nurse', '{\"cashier.view\": true}' "
          "FROM clinic_members WHERE user_id = '" +
              clinic_->user_id("nurse") + "'");
  set_member("nurse", "custom_role_id = 'till-nurse'");
  EXPECT_EQ(status_of(debtors, token("nurse")), 200u);
  set_member("nurse",
             R"(custom_role_id = 'till-nurse', permissions_override = '{"cashier.view": false}')");
  EXPECT_EQ(status_of(debtors, token("nurse")), 403u);
}

TEST_F(MoneyRoutesTest, ARightRemovedFromOneMemberClosesItsRoutesForThemAlone) {
  struct Case {
    std::string role;
    std::string override_map;
    std::string right;  // the routes gated on it close; every other cell stays as the table says
    std::string same_role;  // a member who keeps the right by their role
  };
  const std::vector<Case> cases = {
      {"cashier", R"({"cashier.accept_payment": false})", "accept_payment", "receptionist"},
      {"receptionist", R"({"cashier.close_shift": false})", "close_shift", "cashier"},
      // No role passes the map: the owner loses the reads, and with them the administrative
      // routes, which need cashier.view too.
      {"clinic_owner", R"({"cashier.view": false})", "view", "clinic_admin"},
  };
  for (const auto& k : cases) {
    set_member(k.role, "permissions_override = '" + k.override_map + "'");
    int closed = 0;
    for (const auto& r : kMoneyRoutes) {
      const bool gated = r.right == k.right;
      const unsigned expected = gated ? 403u : cell(r, k.role);
      closed += gated && cell(r, k.role) != 403u;
      EXPECT_EQ(status_of(r, token(k.role)), expected)
          << k.role << " " << k.override_map << " " << r.path;
      EXPECT_EQ(status_of(r, token(k.same_role)), cell(r, k.same_role))
          << k.same_role << " beside " << k.role << " " << r.path;
    }
    EXPECT_GE(closed, 2) << k.role;
    set_member(k.role, "permissions_override = NULL");
    for (const auto& r : kMoneyRoutes)
      EXPECT_EQ(status_of(r, token(k.role)), cell(r, k.role)) << k.role << " restored " << r.path;
  }
}

}  // namespace
}  // namespace tulpor::testing::clinic
