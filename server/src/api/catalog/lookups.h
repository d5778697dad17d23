#pragma once
// The lookups that desks fill their choices from: GET /services (bookable services), GET /doctors
// and GET /doctors/payroll-list.

#include "http/router.h"

namespace tulpor::db {
class Database;
}

namespace tulpor::api::catalog {

void register_lookups(tulpor::http::RouteGroup& signed_in, tulpor::db::Database& db);

}  // namespace tulpor::api::catalog
