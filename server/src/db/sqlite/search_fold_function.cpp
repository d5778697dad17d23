/*
 * Registers search_fold as a one-argument SQL function on an SQLite connection, so SQL can fold
 * text the same way the C++ search_fold does; NULL in gives NULL out.
 */
#include "db/sqlite/search_fold_function.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "db/search_fold.h"

namespace tulpor::db::sqlite {

namespace {

// Any non-NULL value is read through sqlite3_value_text, so a number is folded as its text form.
// The folded string is a local that dies on return, so SQLITE_TRANSIENT makes SQLite copy it.
void sql_search_fold(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto* text = sqlite3_value_text(argv[0]);
  const int bytes = sqlite3_value_bytes(argv[0]);
  const std::string folded = search_fold(
      std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes)));
  sqlite3_result_text(ctx, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

}  // namespace

void register_search_fold(sqlite3* db) {
  // SQLITE_DETERMINISTIC lets SQLite use the function in indexes on expressions and in generated
  // columns. SQLITE_INNOCUOUS lets schema code call it when trusted_schema is off.
  sqlite3_create_function_v2(db, "search_fold", 1,
                             SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                             &sql_search_fold, nullptr, nullptr, nullptr);
}

}  // namespace tulpor::db::sqlite
