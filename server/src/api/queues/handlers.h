#pragma once
// The queue group's handlers; routes.cpp registers them with their permissions. Every statement
// is scoped by the caller's clinic.

#include "api/queues/transitions.h"
#include "http/router.h"

namespace tulpor::db {
class Database;
}

namespace tulpor::api::queues {

// board.cpp: GET /queues/kanban, GET /queues/count, GET /queues
tulpor::http::Response kanban(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response count(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response list(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);

// enqueue.cpp: POST /queues
tulpor::http::Response enqueue(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);

// moves.cpp: POST /queues/call-next, PATCH /queues/:id/call | accept | complete | skip
tulpor::http::Response call_next(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response move(tulpor::db::Database& db, tulpor::http::RequestContext& ctx,
                            Move action);

}  // namespace tulpor::api::queues
