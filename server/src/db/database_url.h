#pragma once
// Where the store is: an SQLite file or a PostgreSQL server, from the --database-url text.
//   sqlite:PATH, sqlite://PATH, sqlite:///ABS/PATH      an SQLite file
//   postgresql://[user[:password]@]host[:port]/name[?param=value&...]   (also postgres://)
// and a Connection to it, whichever engine that is.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace tulpor::db {

struct DatabaseTarget {
  Engine engine = Engine::Sqlite;
  std::filesystem::path file;  // SQLite
  std::string url;             // PostgreSQL: the URL as given (libpq reads it), secrets included

  // For messages and logs: the file, or the URL without its password.
  std::string describe() const;
};

// Thrown for a URL that names no usable store; the message never repeats a password.
class DatabaseUrlError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

DatabaseTarget parse_database_url(std::string_view url);
DatabaseTarget sqlite_file(std::filesystem::path file);

// `url` with the password of its user part (and any password= parameter) replaced by "***".
std::string redact_database_url(std::string_view url);

// A connection to the target, set up as the store's connections are (SQLite: busy timeout and
// foreign keys; PostgreSQL: UTC, and read only for Mode::ReadOnly). Throws DbError.
Connection connect(const DatabaseTarget& target, Connection::Mode mode);

}  // namespace tulpor::db
