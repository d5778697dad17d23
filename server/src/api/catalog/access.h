#pragma once
// The rights that open the catalog and its lookups (keys of the shared permission catalog).

#include <string>
#include <vector>

namespace tulpor::api::catalog {

// Reading catalog rows: the settings screens, and every desk that fills its choices from the
// catalog (each base role holds "patients.view" by default; owners hold every key).
inline std::vector<std::string> catalog_readers() {
  return {"settings.view", "settings.manage_catalog", "patients.view"};
}

// Creating, updating, archiving and restoring catalog rows.
inline constexpr const char* kCatalogWriter = "settings.manage_catalog";

// The bookable services and the doctors: the desks (reception, cashier, doctors, nurses).
inline std::vector<std::string> lookup_readers() {
  return {"patients.view", "appointments.view", "settings.view"};
}

// Every doctor profile for payroll: who sees or runs the clinic's payroll.
inline std::vector<std::string> payroll_list_readers() {
  return {"payroll.view_all", "payroll.manage_rates", "payroll.pay_salary"};
}

}  // namespace tulpor::api::catalog
