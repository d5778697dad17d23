#pragma once
// The PostgreSQL engine, through libpq.

#include <string>

#include "db/connection.h"

namespace tulpor::db::postgres {

// Connects to the server of a postgresql:// URL. Every session runs in UTC; Mode::ReadOnly
// sessions have default_transaction_read_only on. Throws DbError (without the URL's password).
Connection open(const std::string& url, Connection::Mode mode);

}  // namespace tulpor::db::postgres
