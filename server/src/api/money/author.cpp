/*
 * Returns the caller's id with their users.full_name, or the principal's e-mail when no row
 * matches or the stored name is empty.
 */
#include "api/money/author.h"

#include "auth/principal.h"
#include "db/connection.h"

namespace tulpor::api::money {

Author author_of(tulpor::db::Connection& c, const tulpor::auth::Principal& who) {
  auto s = c.prepare("SELECT full_name FROM users WHERE id = ?1");
  s.bind(1, who.user_id);
  std::string name = s.step() ? s.column_text(0) : std::string();
  if (name.empty())
    name = who.email;
  return {who.user_id, name};
}

}  // namespace tulpor::api::money
