#pragma once
// Who books a posting: the signed-in user's id and the name that lists show.

#include <string>

namespace tulpor::db {
class Connection;
}
namespace tulpor::auth {
struct Principal;
}

namespace tulpor::api::money {

struct Author {
  std::string id;
  std::string name;  // the user's full name, else the e-mail
};

Author author_of(tulpor::db::Connection& c, const tulpor::auth::Principal& who);

}  // namespace tulpor::api::money
