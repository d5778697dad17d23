#pragma once
// The catalog of the demo clinic: services with prices, categories, rooms and wards, lab tests,
// diagnostics, payment methods, expense categories, discounts and working hours.

#include <string>

namespace tulpor::db {
class Connection;
}

namespace tulpor::demo {

// Inserts the demo catalog for `clinic_id` inside the caller's transaction. Every row passes the
// same checks as a row sent to the API (a row that does not throws std::logic_error).
void seed_demo_catalog(tulpor::db::Connection& c, const std::string& clinic_id);

}  // namespace tulpor::demo
