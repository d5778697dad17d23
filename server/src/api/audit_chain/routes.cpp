// The clinic's hash chain for its owner (docs/audit-chain.md): GET /audit/chain, the head as
// last written and when it was last found whole; POST /audit/chain/verify, the chain walked now.
// The head hash in either answer is what the owner prints or sends elsewhere to compare later.
#include "api/routes.h"

#include "api/middleware.h"
#include "audit/chain.h"
#include "auth/principal.h"
#include "auth/service.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::audit_chain {

namespace {

using nlohmann::json;
using tulpor::http::RequestContext;
using tulpor::http::Response;
namespace chain = tulpor::audit::chain;

// The clinic's owner (and the system's administrator): nobody else sees or checks the chain.
std::string owners_clinic(const RequestContext& ctx) {
  const auto& who = principal(ctx);
  if (!who.clinic_id || (who.role != "clinic_owner" && who.role != "super_admin"))
    throw tulpor::http::ApiError::forbidden();
  return *who.clinic_id;
}

json head_state(tulpor::db::Connection& c, const std::string& clinic) {
  auto s = c.prepare(
      "SELECT length, head_hash, verified_at, verified_length FROM chain_heads "
      "WHERE clinic_id = ?1");
  s.bind(1, clinic);
  if (!s.step())
    return {{"length", 0},
            {"head_hash", std::string(chain::kGenesis)},
            {"verified_at", nullptr},
            {"verified_length", nullptr}};
  return {{"length", s.column_int(0)},
          {"head_hash", s.column_text(1)},
          {"verified_at", s.column_is_null(2) ? json(nullptr) : json(s.column_text(2))},
          {"verified_length", s.column_is_null(3) ? json(nullptr) : json(s.column_int(3))}};
}

}  // namespace

void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  signed_in.get("/audit/chain", [&db](RequestContext& ctx) {
    const std::string clinic = owners_clinic(ctx);
    return Response::json(
        db.read([&](tulpor::db::Connection& c) { return head_state(c, clinic); }));
  });
  signed_in.post("/audit/chain/verify", [&db](RequestContext& ctx) {
    const std::string clinic = owners_clinic(ctx);
    const auto state =
        db.read([&](tulpor::db::Connection& c) { return chain::verify(c, clinic).front(); });
    json answer = {{"whole", !state.first_break},
                   {"length", state.length},
                   {"head_hash", state.head_hash},
                   {"break", nullptr}};
    if (state.first_break) {
      const auto& b = *state.first_break;
      answer["break"] = {{"sequence", b.seq}, {"table", b.table},       {"row_id", b.row_id},
                         {"what", b.what},    {"expected", b.expected}, {"found", b.found}};
    } else {
      db.write([&](tulpor::db::Connection& c) {
        tulpor::db::Transaction tx(c);
        auto s = c.prepare(
            "UPDATE chain_heads SET verified_at = ?2, verified_length = ?3 WHERE clinic_id = ?1");
        s.bind(1, clinic).bind(2, tulpor::auth::iso_now()).bind(3, state.length);
        s.step();
        tx.commit();
      });
    }
    answer["verified_at"] =
        db.read([&](tulpor::db::Connection& c) { return head_state(c, clinic)["verified_at"]; });
    return Response::json(answer);
  });
}

}  // namespace tulpor::api::audit_chain
