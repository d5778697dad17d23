#pragma once
// The SQLite engine: opening a file as a Connection, and the library's own handle for the code
// that needs SQLite itself (change capture, the search_fold function). Nothing outside db/ uses
// this header but tests about SQLite files.

#include <filesystem>

#include "db/connection.h"

struct sqlite3;

namespace tulpor::db::sqlite {

inline constexpr int kBusyTimeoutMs = 5000;

// Opens (ReadWrite: creating) the file with extended result codes, search_fold(text), a busy
// timeout of kBusyTimeoutMs and foreign keys on. Throws DbError.
Connection open(const std::filesystem::path& file, Connection::Mode mode);

// Puts the file in WAL mode (readers go on while the writer writes) with synchronous = NORMAL.
void use_wal(Connection& writer);

// The sqlite3 handle of a connection of this engine (std::logic_error for another engine).
sqlite3* handle(Connection& connection);

}  // namespace tulpor::db::sqlite
