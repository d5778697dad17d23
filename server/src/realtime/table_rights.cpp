/*
 * Maps each watched table to the permission keys that let a member read its rows, and keeps the
 * tables a given permission map unlocks. The session stores this list in a channel's access at
 * join and at token renewal.
 */
#include "realtime/table_rights.h"

#include <array>
#include <initializer_list>

namespace tulpor::realtime {

namespace {

struct TableRight {
  std::string_view table;
  // Any one of these lets the member read the table's rows; none listed: every member.
  std::initializer_list<std::string_view> any_of;
};

const std::array<TableRight, 6> kRights = {{
    {"queues", {"queue.view"}},
    {"transactions", {"cashier.view"}},
    {"expenses", {"cashier.view"}},
    {"pharmacy_sales", {"pharmacy.view", "cashier.view"}},
    {"inpatient_stays", {"inpatient.view"}},
    {"emergency_calls", {}},
}};

}  // namespace

std::vector<std::string> readable_tables(const tulpor::auth::PermissionMap& permissions) {
  std::vector<std::string> out;
  for (const auto& right : kRights) {
    // With an empty key list, allowed starts true, so every member gets emergency_calls. Otherwise
    // one held key is enough: cashier.view alone yields transactions, expenses and pharmacy_sales.
    bool allowed = right.any_of.size() == 0;
    for (const auto key : right.any_of)
      allowed = allowed || tulpor::auth::holds(permissions, key);
    if (allowed)
      out.emplace_back(right.table);
  }
  return out;
}

}  // namespace tulpor::realtime
