/*
 * Declares the cashier group's HTTP handlers, grouped under the name of the file that defines
 * each. Every one takes the database and the request context and returns a Response, so each
 * matches the Handler function-pointer alias and can be stored and registered through it. The
 * handlers share no state through this header; each opens its own read or write on the Database it
 * is given.
 */
#pragma once
// The cashier group's handlers, one file per concern (drawer, safe, encashment, money in, KPIs);
// routes.cpp registers them with their permissions.

#include "http/router.h"

namespace tulpor::db {
// A forward declaration is enough because the handlers only take Database by reference.
class Database;
}

namespace tulpor::api::cashier {

using Handler = tulpor::http::Response (*)(tulpor::db::Database&, tulpor::http::RequestContext&);

// drawer.cpp
tulpor::http::Response cash_on_hand(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response cash_on_hand_entries(tulpor::db::Database& db,
                                            tulpor::http::RequestContext& ctx);
// safe.cpp
tulpor::http::Response safe_balance(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response safe_entries(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response add_safe_deposit(tulpor::db::Database& db,
                                        tulpor::http::RequestContext& ctx);
tulpor::http::Response update_safe_deposit(tulpor::db::Database& db,
                                           tulpor::http::RequestContext& ctx);
tulpor::http::Response delete_safe_deposit(tulpor::db::Database& db,
                                           tulpor::http::RequestContext& ctx);
// encash.cpp
tulpor::http::Response encash(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
// money_in.cpp
tulpor::http::Response adjustment(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
// Books one posting that splits the money between the patient's debt and deposit accounts, and
// returns 201.
tulpor::http::Response debt_payment(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
// Both debtor lists read the same rows and hide protected patient fields from callers who may not
// see them. They differ in their limit bounds and in how each row is shaped.
tulpor::http::Response debtors(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response top_debtors(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
// money_out.cpp
tulpor::http::Response refund(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response deposit_withdraw(tulpor::db::Database& db,
                                        tulpor::http::RequestContext& ctx);
tulpor::http::Response void_transaction(tulpor::db::Database& db,
                                        tulpor::http::RequestContext& ctx);
// expenses.cpp
tulpor::http::Response expenses(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
// Books the ledger posting and the cash_expenses row in one transaction.
tulpor::http::Response create_expense(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
// Reverses the posting in the open shift and keeps the row, marking it voided.
tulpor::http::Response void_expense(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
// transactions.cpp
tulpor::http::Response transactions(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response transaction_detail(tulpor::db::Database& db,
                                          tulpor::http::RequestContext& ctx);
// figures.cpp
tulpor::http::Response cash_flow(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
// A shift outside the caller's scope gets the same 404 as a shift that does not exist.
tulpor::http::Response shift_breakdown(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
// Reports balance_uzs as the deposit held minus the debt owed.
tulpor::http::Response patient_balance(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
// kpis.cpp
tulpor::http::Response kpis(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);

}  // namespace tulpor::api::cashier
