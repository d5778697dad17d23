#pragma once
// A shift's X/Z report and the day Z report, every figure from the ledger.

#include "http/router.h"

namespace tulpor::db {
class Database;
}

namespace tulpor::api::shifts {

tulpor::http::Response shift_report(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response day_report(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);

}  // namespace tulpor::api::shifts
