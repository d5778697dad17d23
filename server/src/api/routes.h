#pragma once
// Registers every route group. Each group lives in src/api/<group>/routes.cpp with one function
// `void register_routes(http::RouteGroup& api, Services& services)`; add a line to routes.cpp.

#include "api/services.h"
#include "http/router.h"

namespace tulpor::api {

// The /api/v1 prefix of the clinic API.
inline constexpr const char* kApiPrefix = "/api/v1";

void register_all(tulpor::http::Router& router, Services& services);

namespace health {
void register_routes(tulpor::http::RouteGroup& api, Services& services);
}

}  // namespace tulpor::api
