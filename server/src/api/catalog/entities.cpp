/*
 * Holds the field rules of every catalog entity as constexpr tables and answers lookups on them.
 * Each entity's FieldRule array lists its fields with key, kind, whether required, an optional
 * lower bound, a default as JSON text and, for selects, a span over one of the choice arrays.
 * kEntities ties each entity key to its name field, its rule array and its name_on_read flag.
 * normalize_entity_key turns a request's key into the stored form, and rules_for looks that form
 * up, falling back to kGenericRules.
 */
#include "api/catalog/entities.h"

#include <array>

namespace tulpor::api::catalog {

namespace {

using K = FieldKind;
using Choices = std::span<const std::string_view>;

// Choices of the select fields.
constexpr std::array<std::string_view, 6> kRoomTypes = {"consult",    "procedure", "ward",
                                                        "diagnostic", "lab",       "operating"};
// The rule tables hold spans into these choice arrays, which have static storage, so the spans
// stay valid for the whole run.
constexpr std::array<std::string_view, 4> kRoomTiers = {"lyuks", "comfort", "standart", "depozit"};
constexpr std::array<std::string_view, 3> kResultKinds = {"report_only", "image_plus_report",
                                                          "numeric"};
constexpr std::array<std::string_view, 10> kPaymentTypes = {
    "cash", "card", "transfer", "click", "payme", "uzum", "humo", "uzcard", "kaspi", "insurance"};
constexpr std::array<std::string_view, 2> kDiscountTypes = {"percent", "fixed"};
constexpr std::array<std::string_view, 5> kDocumentKinds = {
    "receipt", "prescription", "certificate", "invoice", "discharge_summary"};
// Weekdays are the texts "0" to "6", not numbers, because a select's choices are texts.
constexpr std::array<std::string_view, 7> kWeekdays = {"0", "1", "2", "3", "4", "5", "6"};
constexpr std::array<std::string_view, 8> kBaseRoles = {
    "staff",   "doctor",     "nurse",          "receptionist",
    "cashier", "pharmacist", "lab_technician", "clinic_admin"};
constexpr std::array<std::string_view, 3> kDurationUnits = {"hour", "day", "week"};

// req and opt build a rule with no minimum, default or choices. Rules that need those are written
// as FieldRule aggregates, in positional order: key, kind, required, minimum, default_json,
// choices.
constexpr FieldRule req(std::string_view key, K kind) {
  return {key, kind, true};
}
constexpr FieldRule opt(std::string_view key, K kind) {
  return {key, kind, false};
}

// Each entity's fields: those of its editor form, then the ones other screens rely on.
constexpr std::array kServices = {
    req("name_i18n", K::I18n),
    FieldRule{"price_uzs", K::Money, true, 0},
    FieldRule{"duration_min", K::Integer, false, 1, "30"},
    FieldRule{"doctor_required", K::Boolean, false, std::nullopt, "true"},
    FieldRule{"is_insurance_covered", K::Boolean, false, std::nullopt, "false"},
    opt("sku", K::Text),
    opt("category_id", K::Text),
    opt("description_i18n", K::I18n),
    opt("room_type", K::Text),
    FieldRule{"sort_order", K::Integer, false, std::nullopt, "0"},
};
constexpr std::array kServiceCategories = {
    req("name_i18n", K::I18n),
    opt("icon", K::Text),
    opt("color", K::Text),
    FieldRule{"sort_order", K::Integer, false, std::nullopt, "0"},
};
// type and tier are optional selects with no default, so an absent value stays absent.
constexpr std::array kRooms = {
    req("number", K::Text),
    opt("floor", K::Integer),
    opt("name_i18n", K::I18n),
    FieldRule{"type", K::Select, false, std::nullopt, {}, Choices(kRoomTypes)},
    FieldRule{"capacity", K::Integer, false, 1, "1"},
    opt("hourly_price_uzs", K::Money),
    opt("daily_price_uzs", K::Money),
    opt("half_day_price_uzs", K::Money),
    opt("meal_daily_uzs", K::Money),
    FieldRule{"tier", K::Select, false, std::nullopt, {}, Choices(kRoomTiers)},
    opt("section", K::Text),
    opt("building", K::Text),
    opt("includes_meals", K::Boolean),
};
// Defaults are JSON text. "30" is the number 30, and "\"report_only\"" is the string report_only,
// which is one of kResultKinds.
constexpr std::array kDiagnosticTypes = {
    req("category_id", K::Text),
    opt("code", K::Text),
    req("name_i18n", K::I18n),
    FieldRule{"price_uzs", K::Money, true, 0},
    FieldRule{"duration_min", K::Number, false, std::nullopt, "30"},
    FieldRule{"result_kind", K::Select, false, std::nullopt, "\"report_only\"",
              Choices(kResultKinds)},
};
constexpr std::array kDiagnosticCategories = {
    req("name_i18n", K::I18n),
    opt("icon", K::Text),
    FieldRule{"sort_order", K::Integer, false, std::nullopt, "0"},
};
constexpr std::array kDiagnosticEquipment = {
    req("name", K::Text),
    opt("manufacturer", K::Text),
    opt("model", K::Text),
    opt("serial_number", K::Text),
};
constexpr std::array kLabTests = {
    opt("code", K::Text),
    req("name_i18n", K::I18n),
    FieldRule{"price_uzs", K::Money, true, 0},
    opt("unit", K::Text),
    opt("reference_range_male", K::Text),
    opt("reference_range_female", K::Text),
    opt("category_id", K::Text),
};
// Shared by each entity whose only field is a required multilingual name: lab-test categories and
// medication categories.
constexpr std::array kNameI18nOnly = {
    req("name_i18n", K::I18n),
};
constexpr std::array kMedications = {
    req("name", K::Text),
    opt("manufacturer", K::Text),
    opt("strength", K::Text),
    opt("form", K::Text),
    FieldRule{"price_uzs", K::Money, true, 0},
    FieldRule{"stock", K::Number, false, std::nullopt, "0"},
    opt("barcode", K::Text),
};
constexpr std::array kSuppliers = {
    req("name", K::Text),
    opt("contact_person", K::Text),
    opt("phone", K::Text),
    opt("email", K::Text),
};
constexpr std::array kExpenseCategories = {
    req("name_i18n", K::I18n),
    opt("icon", K::Text),
    opt("color", K::Text),
};
// type is a required select, so a payment method's type has to be one of kPaymentTypes.
constexpr std::array kPaymentMethods = {
    req("name_i18n", K::I18n),
    FieldRule{"type", K::Select, true, std::nullopt, {}, Choices(kPaymentTypes)},
    FieldRule{"commission_percent", K::Number, false, std::nullopt, "0"},
};
// value has a lower bound of 0 whichever type is chosen; these rules do not tie the bound to
// percent or fixed.
constexpr std::array kDiscountRules = {
    req("name_i18n", K::I18n),
    FieldRule{"type", K::Select, true, std::nullopt, {}, Choices(kDiscountTypes)},
    FieldRule{"value", K::Number, true, 0},
};
constexpr std::array kInsuranceCompanies = {
    req("name", K::Text),
    opt("contract_no", K::Text),
    FieldRule{"commission_percent", K::Number, false, std::nullopt, "0"},
};
constexpr std::array kReferralPartners = {
    req("name", K::Text),
    opt("type", K::Text),
    FieldRule{"commission_percent", K::Number, false, std::nullopt, "0"},
};
constexpr std::array kDocumentTemplates = {
    FieldRule{"kind", K::Select, true, std::nullopt, {}, Choices(kDocumentKinds)},
    req("name_i18n", K::I18n),
    req("content_html_i18n", K::I18n),
};
constexpr std::array kSmsTemplates = {
    req("key", K::Text),
    req("content_i18n", K::I18n),
    opt("trigger_event", K::Text),
};
constexpr std::array kEmailTemplates = {
    req("key", K::Text),
    req("subject_i18n", K::I18n),
    req("content_html_i18n", K::I18n),
    opt("trigger_event", K::Text),
};
// Only day_of_week is required. open_from, close_to and is_closed are separate optional fields,
// and these rules set no link between them.
constexpr std::array kWorkingHours = {
    FieldRule{"day_of_week", K::Select, true, std::nullopt, {}, Choices(kWeekdays)},
    opt("open_from", K::Time),
    opt("close_to", K::Time),
    opt("is_closed", K::Boolean),
};
// is_closed defaults to true, so a holiday entered without it is stored as closed.
constexpr std::array kHolidays = {
    req("date", K::Date),
    req("name_i18n", K::I18n),
    FieldRule{"is_closed", K::Boolean, false, std::nullopt, "true"},
    opt("recurring_yearly", K::Boolean),
};
// base_role defaults to "staff", which is one of kBaseRoles.
constexpr std::array kCustomRoles = {
    req("name", K::Text),
    opt("description", K::Text),
    FieldRule{"base_role", K::Select, false, std::nullopt, "\"staff\"", Choices(kBaseRoles)},
};
constexpr std::array kMarketingSegments = {
    req("name", K::Text),
    opt("description", K::Text),
    FieldRule{"is_dynamic", K::Boolean, false, std::nullopt, "true"},
};
constexpr std::array kLoyaltyRules = {
    req("name", K::Text),
    req("trigger_event", K::Text),
    req("points_awarded", K::Number),
};
// room_id is plain text; these rules do not check that it names a room.
constexpr std::array kRoomTariffs = {
    req("room_id", K::Text),
    req("tariff_name", K::Text),
    FieldRule{"price_uzs", K::Money, true, 0},
    FieldRule{"duration_unit", K::Select, false, std::nullopt, "\"day\"", Choices(kDurationUnits)},
};
constexpr std::array kDiagnosticPreparations = {
    req("name_i18n", K::I18n),
    req("instructions_i18n", K::I18n),
    opt("duration_before_hours", K::Number),
};
// The rules for any valid key without its own entry: just a required text name.
constexpr std::array kGeneric = {
    req("name", K::Text),
};

// Keys are written in the hyphenated form that normalize_entity_key produces, because rules_for
// compares them exactly. Only services, rooms, diagnostic-types and lab-tests set name_on_read.
// The name field of working-hours is the day_of_week select, so such a row's display name is its
// day text, such as "3".
constexpr std::array<EntityRules, 26> kEntities = {{
    {"services", "name_i18n", kServices, true},
    {"service-categories", "name_i18n", kServiceCategories},
    {"rooms", "number", kRooms, true},
    {"diagnostic-types", "name_i18n", kDiagnosticTypes, true},
    {"diagnostic-categories", "name_i18n", kDiagnosticCategories},
    {"diagnostic-equipment", "name", kDiagnosticEquipment},
    {"lab-tests", "name_i18n", kLabTests, true},
    {"lab-test-categories", "name_i18n", kNameI18nOnly},
    {"medications", "name", kMedications},
    {"medication-categories", "name_i18n", kNameI18nOnly},
    {"suppliers", "name", kSuppliers},
    {"expense-categories", "name_i18n", kExpenseCategories},
    {"payment-methods", "name_i18n", kPaymentMethods},
    {"discount-rules", "name_i18n", kDiscountRules},
    {"insurance-companies", "name", kInsuranceCompanies},
    {"referral-partners", "name", kReferralPartners},
    {"document-templates", "name_i18n", kDocumentTemplates},
    {"sms-templates", "key", kSmsTemplates},
    {"email-templates", "key", kEmailTemplates},
    {"working-hours", "day_of_week", kWorkingHours},
    {"holidays", "name_i18n", kHolidays},
    {"custom-roles", "name", kCustomRoles},
    {"marketing-segments", "name", kMarketingSegments},
    {"loyalty-rules", "name", kLoyaltyRules},
    {"room-tariffs", "tariff_name", kRoomTariffs},
    {"diagnostic-preparations", "name_i18n", kDiagnosticPreparations},
}};

// Its empty key never equals a normalised key, because normalize_entity_key never returns an empty
// one.
constexpr EntityRules kGenericRules = {"", "name", kGeneric};

// Upper bound on the raw key's length in bytes, checked before any character is looked at.
constexpr std::size_t kMaxEntityKey = 64;

}  // namespace

// "lab_tests" gives "lab-tests", and "lab-tests" gives itself, so both spellings reach the same
// rules and the same stored entity. "Lab-Tests" and "lab tests" give nullopt, because upper case
// and spaces are rejected, not lowered.
std::optional<std::string> normalize_entity_key(std::string_view key) {
  if (key.empty() || key.size() > kMaxEntityKey)
    return std::nullopt;
  std::string out;
  out.reserve(key.size());
  for (const char ch : key) {
    const bool allowed = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-';
    if (ch == '_')
      out += '-';
    else if (allowed)
      out += ch;
    else
      return std::nullopt;
  }
  return out;
}

// A linear scan of the 26 entries. A key with no match gets the generic rules, not an error.
const EntityRules& rules_for(std::string_view normalized_key) {
  for (const auto& e : kEntities)
    if (e.key == normalized_key)
      return e;
  return kGenericRules;
}

// Spans the whole table in its declared order; the generic rules are not part of it.
std::span<const EntityRules> known_entities() {
  return kEntities;
}

}  // namespace tulpor::api::catalog
