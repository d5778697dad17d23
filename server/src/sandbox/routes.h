#pragma once
// The sandbox payment page, outside /api/v1 and outside the interface's routes:
//   GET  /sandbox/pay/:id          the page (provider, clinic, amount, status, pass code, buttons)
//   POST /sandbox/pay/:id/confirm  "To‘lash": the invoice succeeds
//   POST /sandbox/pay/:id/fail     "Rad etish": the invoice fails
// No sign-in: the invoice's random id is the key. Only invoices issued by a gateway with a local
// payment page (the sandbox) are served; any other id is 404.

#include "api/services.h"
#include "http/router.h"

namespace tulpor::sandbox {

void register_routes(tulpor::http::Router& router, tulpor::api::Services& services);

}  // namespace tulpor::sandbox
