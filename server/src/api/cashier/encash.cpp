// Encashment: cash moved out of the drawer of the open shift to the register's safe ("Seyf") or
// out of the clinic's hands (Bank, Inkassator, Boshqa). Guarded by a fresh PIN pass.
#include "api/cashier/handlers.h"
#include "api/middleware.h"
#include "api/money/author.h"
#include "api/money/fields.h"
#include "api/shifts/pin_pass.h"
#include "api/shifts/shift_record.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"
#include "ledger/ledger.h"

namespace tulpor::api::cashier {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// Every body field is read before done(), so all bad fields are reported together before the
// database is touched.
Response encash(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  BodyFields body(ctx.body);
  const auto amount = money::amount(body, "amount_uzs", {.required = true, .min = 1});
  const auto destination =
      money::choice(body, "destination", {"Bank", "Seyf", "Inkassator", "Boshqa"}, true);
  const auto notes = body.text("notes", {.max = text_limits::kNote, .lines = true});
  const auto reg = money::choice(body, "register", {"reception", "inpatient"}, false);
  body.done();
  // A register given in the body wins over the query parameter.
  const std::string register_ = reg ? *reg : money::register_of_query(ctx.query.get("register"));

  // The shift lookup, pass consumption, balance check and posting share one transaction. The id
  // leaves the lambda only after commit.
  const std::string posting = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const auto shift = shifts::open_shift(c, clinic, register_);
    if (!shift)
      throw ApiError(409, "NO_OPEN_SHIFT", "Ochiq smena yo'q. Avval smenani oching");
    // A refusal below rolls the whole transaction back, the pass included.
    if (!shifts::consume_pin_pass(c, clinic, who.session_id, shift->id, "encash"))
      throw shifts::pin_pass_required();

    // At most the cash on hand, which is the open shift's expected cash.
    const std::int64_t on_hand = shifts::live_expected_cash(c, clinic, register_);
    // With 50 000 on hand, a request for 60 000 is refused. A negative on_hand is shown as 0 in
    // the message.
    if (*amount > on_hand)
      throw ApiError::validation({{"amount_uzs",
                                   {"Kassada buncha naqd yo'q: seyfga o'tmagan naqd " +
                                    std::to_string(std::max<std::int64_t>(0, on_hand)) + " so'm"}}},
                                 "Inkasatsiya summasi kassadagi naqddan ko'p");
    // "Seyf" moves cash to the register's safe account; any other destination moves it to an
    // external account named after that destination.
    const std::string to = *destination == "Seyf" ? tulpor::ledger::safe(register_)
                                                  : tulpor::ledger::external(*destination);
    const auto author = money::author_of(c, who);
    // The two entries balance: the drawer goes down by the amount and the destination goes up by
    // it. ref_id keeps the destination name, which cash_flow_rows matches against 'Seyf'. The
    // reason falls back to the destination when no notes were sent.
    std::string id = tulpor::ledger::post(
        c, {.clinic_id = clinic,
            .register_ = register_,
            .shift_id = shift->id,
            .kind = std::string(tulpor::ledger::kEncashment),
            .method = "cash",
            .ref_type = "encashment",
            .ref_id = *destination,
            .reason = notes ? notes : std::optional<std::string>(*destination),
            .author_id = author.id,
            .author_name = author.name,
            .reverses_posting_id = std::nullopt,
            .entries = {{tulpor::ledger::drawer(register_), -*amount}, {to, *amount}}});
    tx.commit();
    return id;
  });
  // The response echoes the posting id, the amount and the destination.
  return Response::json({{"ok", true},
                         {"transaction_id", posting},
                         {"amount_uzs", *amount},
                         {"destination", *destination}});
}

}  // namespace tulpor::api::cashier
