#include "api/routes.h"

namespace tulpor::api {

void register_all(tulpor::http::Router& router, Services& services) {
  auto api = router.group(kApiPrefix);
  health::register_routes(api, services);
  // Next: auth::register_routes(api, services) with its middleware on the groups that need it.
}

}  // namespace tulpor::api
