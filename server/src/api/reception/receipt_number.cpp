/*
 * Draws the clinic's next receipt number from a per-clinic counter that starts at 1, then writes
 * it onto the transaction, which must already be inserted for the number to land on it.
 */
#include "api/reception/receipt_number.h"

#include "db/connection.h"

namespace tulpor::api::reception {

std::int64_t assign_receipt_no(tulpor::db::Connection& c, const std::string& clinic_id,
                               const std::string& transaction_id) {
  std::int64_t number = 0;
  {
    auto s = c.prepare(
        "INSERT INTO receipt_counters (clinic_id, last_no) VALUES (?1, 1) "
        "ON CONFLICT (clinic_id) DO UPDATE SET last_no = receipt_counters.last_no + 1 RETURNING "
        "last_no");
    s.bind(1, clinic_id);
    s.step();
    number = s.column_int(0);
  }
  auto u = c.prepare("UPDATE transactions SET receipt_no = ?1 WHERE id = ?2 AND clinic_id = ?3");
  u.bind(1, number).bind(2, transaction_id).bind(3, clinic_id);
  u.step();
  return number;
}

}  // namespace tulpor::api::reception
