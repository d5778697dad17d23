/*
 * Wires every route group onto the router. The root-level groups come first: the sign-in protocol,
 * release downloads and, when present, the sandbox page. Then come the public /api/v1 groups, and
 * last a nested group whose require_auth middleware runs before every signed-in handler.
 */
#include "api/routes.h"

#include "api/middleware.h"
#include "api/payment_qr/gateway.h"
#include "sandbox/routes.h"

namespace tulpor::api {

void register_all(tulpor::http::Router& router, Services& services) {
  auth_service::register_routes(router, services);
  releases::register_routes(router, services);
  // The sandbox provider's payment page (/sandbox/pay/:id), public: the invoice id is its key.
  // Only when the server runs the sandbox; otherwise the paths are unknown (404).
  if (services.qr_gateway && services.qr_gateway->has_local_payment_page())
    tulpor::sandbox::register_routes(router, services);

  auto api = router.group(kApiPrefix);
  health::register_routes(api, services);
  public_bot::register_routes(api, services);

  // The empty prefix gives signed-in routes the same /api/v1 paths while still sending every
  // request through require_auth first.
  auto signed_in = api.group("", {require_auth(services.auth)});
  auth::register_routes(signed_in, services);
  clinic::register_routes(signed_in, services);
  patients::register_routes(signed_in, services);
  catalog::register_routes(signed_in, services);
  shift_operators::register_routes(signed_in, services);
  shift_schedules::register_routes(signed_in, services);
  nurse_schedules::register_routes(signed_in, services);
  staff::register_routes(signed_in, services);
  shifts::register_routes(signed_in, services);
  cashier::register_routes(signed_in, services);
  payment_qr::register_routes(signed_in, services);
  notifications::register_routes(signed_in, services);
  referrals::register_routes(signed_in, services);
  reception::register_routes(signed_in, services);
  appointments::register_routes(signed_in, services);
  printers::register_routes(signed_in, services);
  queues::register_routes(signed_in, services);
  journal::register_routes(signed_in, services);
  appointment_requests::register_routes(signed_in, services);
  // The doctor workspace.
  doctor::register_routes(signed_in, services);
  icd10::register_routes(signed_in, services);
  audit_chain::register_routes(signed_in, services);
}

}  // namespace tulpor::api
