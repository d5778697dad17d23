/*
 * Turns a receipt-settings request body into the record that is stored, and writes it to the
 * clinic row. checked_receipt_settings validates the body against the shared schema and sets blank
 * texts to null. save_receipt_settings then stores the result as JSON text.
 */
#include "api/printers/receipt_settings.h"

#include "auth/service.h"
#include "http/error.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api::printers {

namespace {

bool is_blank(const std::string& text) {
  // Only spaces and tabs count as blank, so "  " and the empty string become null, while a text
  // made only of newlines is kept.
  return text.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

nlohmann::json checked_receipt_settings(const nlohmann::json& body) {
  auto result = tulpor::validation::validate("ReceiptSettingsSchema", body);
  if (!result.ok)
    throw tulpor::http::ApiError::validation(std::move(result.field_errors));
  nlohmann::json settings = std::move(result.value);
  for (auto& [key, value] : settings.items()) {
    if (value.is_string() && is_blank(value.get<std::string>()))
      value = nullptr;
  }
  return settings;
}

bool save_receipt_settings(tulpor::db::Connection& c, const std::string& clinic,
                           const nlohmann::json& settings) {
  auto s = c.prepare("UPDATE clinics SET receipt_settings = ?1, updated_at = ?3 WHERE id = ?2");
  s.bind(1, settings.dump()).bind(2, clinic).bind(3, tulpor::auth::iso_now());
  s.step();
  // changes() counts the rows changed by the UPDATE just stepped, so zero means no clinic has that
  // id.
  return c.changes() > 0;
}

}  // namespace tulpor::api::printers
