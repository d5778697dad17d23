#pragma once
// The clinic's sequential receipt numbers (migration 0016), taken inside the caller's transaction.

#include <cstdint>
#include <string>

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::reception {

// Takes the clinic's next receipt number and writes it on the transaction `transaction_id`.
std::int64_t assign_receipt_no(tulpor::db::Connection& c, const std::string& clinic_id,
                               const std::string& transaction_id);

}  // namespace tulpor::api::reception
