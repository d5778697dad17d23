// The day's patient queue: GET /queues/kanban, /queues/count, /queues (reads, queue.view);
// POST /queues and /queues/call-next, PATCH /queues/:id/call | accept | complete
// (queue.call_next); PATCH /queues/:id/skip (queue.skip). docs/queues.md describes the contract.
#include "api/routes.h"

#include "api/middleware.h"
#include "api/queues/handlers.h"

namespace tulpor::api::queues {

// Each route goes through needs(), which pairs the handler with a permission code. The lambdas
// capture the database by reference, so services.db must outlive the route group. GET reads need
// queue.view, while enqueue and call-next share queue.call_next.
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  using tulpor::http::RequestContext;
  auto& db = services.db;
  signed_in.get("/queues/kanban",
                needs("queue.view", [&db](RequestContext& ctx) { return kanban(db, ctx); }));
  signed_in.get("/queues/count",
                needs("queue.view", [&db](RequestContext& ctx) { return count(db, ctx); }));
  signed_in.get("/queues",
                needs("queue.view", [&db](RequestContext& ctx) { return list(db, ctx); }));
  signed_in.post("/queues",
                 needs("queue.call_next", [&db](RequestContext& ctx) { return enqueue(db, ctx); }));
  signed_in.post("/queues/call-next", needs("queue.call_next", [&db](RequestContext& ctx) {
                   return call_next(db, ctx);
                 }));
  // One row for each move of a single entry. Call, accept and complete share queue.call_next, and
  // skip has its own queue.skip, so a desk may be let skip without being let call.
  struct Action {
    const char* path;
    const char* permission;
    Move move;
  };
  // The handler copies the Move into m by value because the registered lambda lives on after `a`
  // goes out of scope. m decides which transition move() applies for that path.
  for (const Action& a : {Action{"/queues/:id/call", "queue.call_next", Move::Call},
                          Action{"/queues/:id/accept", "queue.call_next", Move::Accept},
                          Action{"/queues/:id/complete", "queue.call_next", Move::Complete},
                          Action{"/queues/:id/skip", "queue.skip", Move::Skip}})
    signed_in.patch(a.path, needs(a.permission, [&db, m = a.move](RequestContext& ctx) {
                      return move(db, ctx, m);
                    }));
}

}  // namespace tulpor::api::queues
