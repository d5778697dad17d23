#pragma once
// POST /thermal-printers/print: checks the document, picks the network printer, renders the
// ESC/POS stream with the shared renderer, records the job and sends it without holding a
// request thread (a deferred answer).

#include "api/services.h"
#include "http/router.h"

namespace tulpor::api::printers {

tulpor::http::Response print(Services& services, tulpor::http::RequestContext& ctx);

}  // namespace tulpor::api::printers
