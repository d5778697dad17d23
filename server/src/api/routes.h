#pragma once
// Registers every route group. Each group lives in src/api/<group>/routes.cpp with one function
// `void register_routes(http::RouteGroup& group, Services& services)`; add a line to routes.cpp.
// Public groups get the /api/v1 group; everything else the signed-in group, whose middleware has
// checked the bearer token and put the caller on the request.

#include "api/services.h"
#include "http/router.h"

namespace tulpor::api {

// The /api/v1 prefix of the clinic API.
inline constexpr const char* kApiPrefix = "/api/v1";

void register_all(tulpor::http::Router& router, Services& services);

namespace health {
void register_routes(tulpor::http::RouteGroup& api, Services& services);
}
namespace public_bot {
void register_routes(tulpor::http::RouteGroup& api, Services& services);
}
namespace auth {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace clinic {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace patients {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace catalog {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace shift_operators {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace shift_schedules {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace nurse_schedules {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace staff {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace shifts {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace cashier {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace payment_qr {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace referrals {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace reception {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace appointments {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace printers {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace notifications {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace queues {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
// /download, the desktop program's releases.
namespace releases {
void register_routes(tulpor::http::Router& router, Services& services);
}
namespace journal {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
// The clinic's hash chain for its owner (docs/audit-chain.md).
namespace audit_chain {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace appointment_requests {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
// /auth/v1, the sign-in service's protocol.
namespace auth_service {
void register_routes(tulpor::http::Router& router, Services& services);
}

// The doctor workspace and the ICD-10 search.
namespace doctor {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
namespace icd10 {
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services);
}
}  // namespace tulpor::api
