#pragma once
// What route handlers may use. Groups receive it at registration and capture what they need.
// Later: the token signer, the permission catalog, the realtime hub, the clock.

namespace tulpor::db {
class Database;
}

namespace tulpor::api {

struct Services {
  tulpor::db::Database& db;
};

}  // namespace tulpor::api
