/*
 * Parses the --database-url text into a DatabaseTarget, masks passwords in any text that shows a
 * URL, and opens a Connection on whichever engine the target names. A URL that fits neither scheme
 * is rejected with DatabaseUrlError, and that message shows only the redacted form.
 */
#include "db/database_url.h"

#include <utility>

#include "db/backend.h"
#include "db/postgres/postgres.h"
#include "db/sqlite/sqlite.h"

namespace tulpor::db {

namespace {

// Both spellings of the PostgreSQL scheme are accepted; the URL itself is kept unchanged for
// libpq.
bool is_postgres(std::string_view url) {
  return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

}  // namespace

std::string redact_database_url(std::string_view url) {
  std::string out(url);
  const auto scheme = out.find("://");
  if (scheme == std::string::npos)
    return out;
  const std::size_t start = scheme + 3;
  // The authority is everything after "://" up to the first '/', '?' or '#', or up to the end when
  // none of them follows.
  const std::size_t authority_end = out.find_first_of("/?#", start);
  const std::string_view authority = std::string_view(out).substr(
      start, authority_end == std::string::npos ? std::string::npos : authority_end - start);
  // The last '@' is taken, so an '@' inside the password stays within the masked part.
  const auto at = authority.rfind('@');
  if (at != std::string_view::npos) {
    // The first ':' before the '@' ends the user name, so any ':' inside the password is masked
    // with the rest of it.
    const auto colon = authority.substr(0, at).find(':');
    if (colon != std::string_view::npos)
      out.replace(start + colon + 1, at - colon - 1, "***");
  }
  // password=... among the parameters
  const auto query = out.find('?');
  if (query != std::string::npos) {
    std::size_t pos = query + 1;
    while (pos < out.size()) {
      std::size_t end = out.find('&', pos);
      if (end == std::string::npos)
        end = out.size();
      if (std::string_view(out).substr(pos, end - pos).starts_with("password=")) {
        out.replace(pos + 9, end - pos - 9, "***");
        // The replacement changed the string's length, so the scan resumes just past "***" and not
        // at the old '&'.
        end = pos + 9 + 3;
      }
      pos = end + 1;
    }
  }
  return out;
}

std::string DatabaseTarget::describe() const {
  return engine == Engine::Sqlite ? file.string() : redact_database_url(url);
}

DatabaseTarget sqlite_file(std::filesystem::path file) {
  DatabaseTarget t;
  t.engine = Engine::Sqlite;
  t.file = std::move(file);
  return t;
}

DatabaseTarget parse_database_url(std::string_view url) {
  if (is_postgres(url)) {
    // Any text at all after "://" passes here; libpq checks the rest of the URL when it connects.
    const auto host = url.substr(url.find("://") + 3);
    if (host.empty())
      throw DatabaseUrlError("missing server in '" + redact_database_url(url) + "'");
    DatabaseTarget t;
    t.engine = Engine::Postgres;
    t.url = std::string(url);
    return t;
  }
  if (url.starts_with("sqlite:")) {
    std::string path(url.substr(7));
    if (path.starts_with("//"))
      path.erase(0, 2);  // sqlite:///abs/path and sqlite://rel/path
    if (path.empty())
      throw DatabaseUrlError("missing file in '" + std::string(url) + "'");
    return sqlite_file(path);
  }
  throw DatabaseUrlError("unsupported '" + redact_database_url(url) +
                         "' (expected sqlite:PATH or postgresql://…)");
}

Connection connect(const DatabaseTarget& target, Connection::Mode mode) {
  Connection c = target.engine == Engine::Sqlite ? sqlite::open(target.file, mode)
                                                 : postgres::open(target.url, mode);
  // The backend's writes flag follows the mode, so only ReadWrite connections are marked as
  // writing.
  c.backend().writes = mode == Connection::Mode::ReadWrite;
  return c;
}

}  // namespace tulpor::db
