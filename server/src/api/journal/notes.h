#pragma once
// Notes on journal entries: staff write short remarks against a payment, a visit, a shift or any
// ledger entry of the feed (GET /journal/notes/:refType/:refId, POST /journal/notes,
// PATCH and DELETE /journal/notes/:id). A note's author changes or removes it, or an
// administrative role; every change is in the activity log. docs/journal.md describes them.

#include "http/router.h"

namespace tulpor::db {
class Database;
}

namespace tulpor::api::journal {

tulpor::http::Response list_notes(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response create_note(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response update_note(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response delete_note(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);

}  // namespace tulpor::api::journal
