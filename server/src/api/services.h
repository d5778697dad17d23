#pragma once
// What route handlers may use. Groups receive it at registration and capture what they need.
// Later: the realtime hub.

namespace tulpor::db {
class Database;
}
namespace tulpor::auth {
class AuthService;
}

namespace tulpor::api {

struct Services {
  tulpor::db::Database& db;
  tulpor::auth::AuthService& auth;
};

}  // namespace tulpor::api
