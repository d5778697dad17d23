#pragma once
// The reception group's handlers, one file each; routes.cpp registers them with their
// permissions.

#include "http/router.h"

namespace tulpor::db {
class Database;
}

namespace tulpor::api::reception {

// checkout.cpp: POST /reception/checkout
tulpor::http::Response checkout(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
// open_appointments.cpp: GET /reception/open-appointments
tulpor::http::Response open_appointments(tulpor::db::Database& db,
                                         tulpor::http::RequestContext& ctx);
// open_debts.cpp: GET /reception/open-debts
tulpor::http::Response open_debts(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);

}  // namespace tulpor::api::reception
