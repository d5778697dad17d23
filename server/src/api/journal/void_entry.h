#pragma once
// Cancelling a journal entry (POST /journal/void { source, ref_id, pin }), guarded by the clinic's
// journal PIN: a pending visit is cancelled (it stays in the feed as a void row) and an expense is
// voided through the cash desk's own reversal. A payment is not cancelled here: the journal
// corrects it or moves it to the recycle bin (corrections.h), so its money has one way out.

#include "http/router.h"

namespace tulpor::db {
class Database;
}

namespace tulpor::api::journal {

tulpor::http::Response void_entry(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);

}  // namespace tulpor::api::journal
