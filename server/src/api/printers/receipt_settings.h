#pragma once
// The clinic's receipt appearance (clinics.receipt_settings): how every desk's browser printout of
// a receipt looks. GET /auth/me carries it to the desks; PATCH /auth/clinic/receipt-settings
// replaces it whole.

#include <nlohmann/json.hpp>
#include <string>

#include "db/connection.h"

namespace tulpor::api::printers {

// The record as it will be stored: checked against the shared ReceiptSettingsSchema (422 naming
// each bad field), fields it does not name dropped, blank texts stored as null.
nlohmann::json checked_receipt_settings(const nlohmann::json& body);

// Replaces the clinic's record, inside the caller's transaction; false when there is no such
// clinic.
bool save_receipt_settings(tulpor::db::Connection& c, const std::string& clinic,
                           const nlohmann::json& settings);

}  // namespace tulpor::api::printers
