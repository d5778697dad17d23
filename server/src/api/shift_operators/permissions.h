#pragma once
// The permission keys of the shift operator, schedule and nurse duty operations.

namespace tulpor::api::shift_operators {

// Reading operators and schedules: the desks that open shifts (cashier, receptionist) and the
// administrative roles.
inline constexpr const char* kReadShifts = "cashier.view";
// Changing operators, their PINs, schedules and assignments, and the nurse duty rows: by default
// only the administrative roles hold it.
inline constexpr const char* kManageShifts = "staff.edit";

}  // namespace tulpor::api::shift_operators
