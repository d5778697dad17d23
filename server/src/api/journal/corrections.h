#pragma once
// Corrections of a reception payment from the journal, each guarded by the clinic's journal PIN:
// editing its lines (PATCH /transactions/:id/items), moving it to the recycle bin
// (DELETE /transactions/:id), the bin's list (GET /trash) and bringing it back
// (POST /trash/restore). docs/journal.md describes the contract.
//
// Money follows the ledger's rule (docs/ledger.md): the payment's posting is reversed with a
// posting of the same kind (`payment`, reverses_posting_id set), so every figure that counted it
// nets it out, and an edit books a new posting with the recomputed revenue, legs and debt.

#include "http/router.h"

namespace tulpor::db {
class Database;
}

namespace tulpor::api::journal {

tulpor::http::Response edit_items(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response delete_transaction(tulpor::db::Database& db,
                                          tulpor::http::RequestContext& ctx);
tulpor::http::Response list_trash(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response restore_from_trash(tulpor::db::Database& db,
                                          tulpor::http::RequestContext& ctx);

}  // namespace tulpor::api::journal
