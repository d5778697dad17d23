#pragma once
// search_fold(text) as an SQL function of an SQLite connection (deterministic, NULL for NULL).

struct sqlite3;

namespace tulpor::db::sqlite {

void register_search_fold(sqlite3* db);

}  // namespace tulpor::db::sqlite
