#pragma once
// A patient's whole history in one read (GET /patients/:id/timeline) and the patient's chat-bot
// login (GET/POST/DELETE /patients/:id/login, PATCH /patients/:id/login/password).
// docs/journal.md describes the answers.

#include "http/router.h"

namespace tulpor::db {
class Database;
}

namespace tulpor::api::patients {

void register_timeline_routes(tulpor::http::RouteGroup& signed_in, tulpor::db::Database& db);

}  // namespace tulpor::api::patients
