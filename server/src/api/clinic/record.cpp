/*
 * Reads one clinic row by id and turns it into the JSON the clinic API returns. The short fields
 * are always included, and with `settings` the rest of the row is added. The query selects every
 * column up front, so the settings branch only reads columns that were already fetched.
 */
#include "api/clinic/record.h"

#include "db/connection.h"

namespace tulpor::api {

std::optional<nlohmann::json> clinic_json(tulpor::db::Connection& c, const std::string& clinic_id,
                                          bool settings) {
  auto s = c.prepare(
      "SELECT id, name, slug, address, phone, receipt_settings, country, timezone, "
      "default_locale, organization_type, staff_count_bucket, primary_color, created_at, "
      "updated_at FROM clinics WHERE id = ?");
  s.bind(1, clinic_id);
  if (!s.step())
    return std::nullopt;
  auto text_or_null = [&](int i) -> nlohmann::json {
    return s.column_is_null(i) ? nlohmann::json(nullptr) : nlohmann::json(s.column_text(i));
  };
  // Parsed without exceptions. Text that is not valid JSON yields a discarded value, which is
  // replaced by an empty object so the reply always carries an object here.
  auto receipt = nlohmann::json::parse(s.column_text(5), nullptr, false);
  if (receipt.is_discarded())
    receipt = nlohmann::json::object();
  nlohmann::json out = {
      {"id", s.column_text(0)},     {"name", s.column_text(1)}, {"slug", s.column_text(2)},
      {"address", text_or_null(3)}, {"phone", text_or_null(4)}, {"receipt_settings", receipt},
  };
  if (settings) {
    out["country"] = s.column_text(6);
    out["timezone"] = s.column_text(7);
    out["default_locale"] = s.column_text(8);
    out["organization_type"] = s.column_text(9);
    out["staff_count_bucket"] = s.column_text(10);
    out["primary_color"] = s.column_text(11);
    out["created_at"] = s.column_text(12);
    out["updated_at"] = s.column_text(13);
  }
  return out;
}

}  // namespace tulpor::api
