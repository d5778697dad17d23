// The catalog's rules in-process: the check of a row (a table of rows and the fields that fail),
// the values it normalises, the entity keys, display names and the search folding.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "api/catalog/display_name.h"
#include "api/catalog/entities.h"
#include "api/catalog/validate.h"

namespace tulpor::api::catalog {
namespace {

using nlohmann::json;

// Defaults are applied before the check, so a field that gets a default is not reported as
// missing. Only the failing field names are kept, not their messages.
std::set<std::string> failing(const std::string& entity, json row) {
  const auto& rules = rules_for(entity);
  apply_defaults(rules, row);
  const json errors = check_fields(rules, row);
  std::set<std::string> out;
  for (const auto& [field, messages] : errors.items())
    out.insert(field);
  return out;
}

TEST(CatalogRules, RowsAndTheFieldsThatFail) {
  const json uz = {{"uz-Latn", "Nomi"}};
  struct Case {
    std::string entity;
    json row;
    std::set<std::string> fields;
  };
  // These cases pin the boundaries. A whole-valued float price such as 5.0 passes, but a 1.25
  // sort_order fails. The largest int64 price passes, and a null optional field passes. A numeric
  // room number or includes_meals fails, and so does a close_to of 24:00. An unknown entity still
  // refuses a negative fee_uzs.
  const std::vector<Case> cases = {
      {"services", {{"name_i18n", uz}, {"price_uzs", 0}}, {}},
      {"services", json::object(), {"name_i18n", "price_uzs"}},
      {"services", {{"name_i18n", {{"uz-Latn", "  "}}}, {"price_uzs", 1}}, {"name_i18n"}},
      {"services", {{"name_i18n", uz}, {"price_uzs", 5.0}, {"duration_min", 1}}, {}},
      {"services", {{"name_i18n", uz}, {"price_uzs", 9223372036854775807LL}}, {}},
      {"services", {{"name_i18n", uz}, {"price_uzs", 1}, {"description_i18n", nullptr}}, {}},
      {"services", {{"name_i18n", uz}, {"price_uzs", 1}, {"sort_order", 1.25}}, {"sort_order"}},
      {"rooms", {{"number", "1"}, {"tier", ""}, {"floor", -1}, {"section", nullptr}}, {}},
      {"rooms", {{"number", 101}}, {"number"}},
      {"rooms", {{"number", "1"}, {"includes_meals", 1}}, {"includes_meals"}},
      {"discount-rules", {{"name_i18n", uz}, {"type", "fixed"}, {"value", 0.5}}, {}},
      {"working-hours", {{"day_of_week", 6}, {"open_from", "00:00"}, {"close_to", "23:59"}}, {}},
      {"working-hours", {{"day_of_week", "1"}, {"close_to", "24:00"}}, {"close_to"}},
      {"working-hours", {{"day_of_week", "1"}, {"open_from", ""}}, {}},
      {"holidays", {{"date", "2028-02-29"}, {"name_i18n", uz}}, {}},
      {"holidays", {{"date", "2000-02-29"}, {"name_i18n", uz}}, {}},
      {"holidays", {{"date", "1900-02-29"}, {"name_i18n", uz}}, {"date"}},
      {"holidays", {{"date", "2027-04-31"}, {"name_i18n", uz}}, {"date"}},
      {"holidays", {{"date", "2027-4-30"}, {"name_i18n", uz}}, {"date"}},
      {"loyalty-rules",
       {{"name", "Tug'ilgan kun"}, {"trigger_event", "birthday"}},
       {"points_awarded"}},
      {"custom-roles", {{"name", "Katta hamshira"}, {"base_role", "super_admin"}}, {"base_role"}},
      {"anything-else", {{"name", "Bor"}, {"fee_uzs", -1}}, {"fee_uzs"}},
  };
  // Dates follow the Gregorian leap rule: 2028 and 2000 have a 29 February, but 1900 does not,
  // since a century year must divide by 400. April 31 fails, and so does a month written without
  // its leading zero.
  for (const auto& k : cases)
    EXPECT_EQ(failing(k.entity, k.row), k.fields) << k.entity << " " << k.row;
}

// check_fields also rewrites the row in place: 60000.0 becomes an integer, day_of_week 3 becomes
// "3", and an empty room type becomes null.
TEST(CatalogRules, DefaultsAndNormalisedValues) {
  const auto& rules = rules_for("services");
  json row = {{"name_i18n", {{"uz-Latn", "EKG"}}}, {"price_uzs", 60000.0}};
  apply_defaults(rules, row);
  ASSERT_TRUE(check_fields(rules, row).empty());
  EXPECT_TRUE(row["price_uzs"].is_number_integer());
  EXPECT_EQ(row["duration_min"], 30);
  EXPECT_EQ(row["doctor_required"], true);
  EXPECT_EQ(row["sort_order"], 0);

  const auto& hours = rules_for("working-hours");
  json day = {{"day_of_week", 3}};
  ASSERT_TRUE(check_fields(hours, day).empty());
  EXPECT_EQ(day["day_of_week"], "3");

  const auto& rooms = rules_for("rooms");
  json room = {{"number", "5"}, {"type", ""}};
  ASSERT_TRUE(check_fields(rooms, room).empty());
  EXPECT_EQ(room["type"], nullptr);

  // writable_fields drops id, version, is_archived and clinic_id. For services, name is dropped
  // too, but rules_for on an unlisted key keeps it.
  const json body = {{"id", "x"},       {"version", 9}, {"is_archived", true},
                     {"name", "given"}, {"sku", "A1"},  {"clinic_id", "y"}};
  EXPECT_EQ(writable_fields(rules, body), (json{{"sku", "A1"}}));
  EXPECT_EQ(writable_fields(rules_for("my-things"), body),
            (json{{"name", "given"}, {"sku", "A1"}}));
}

// Keys of 64 characters are accepted and keys of 65 are refused. Underscores become hyphens. Empty
// keys, uppercase, dots, slashes, spaces and non-ASCII letters are refused.
TEST(CatalogRules, EntityKeys) {
  EXPECT_EQ(normalize_entity_key("lab_tests"), "lab-tests");
  EXPECT_EQ(normalize_entity_key("diagnostic-types"), "diagnostic-types");
  EXPECT_EQ(normalize_entity_key(std::string(64, 'a')), std::string(64, 'a'));
  for (const auto* bad : {"", "Lab", "a.b", "a/b", "a b", "ü"})
    EXPECT_EQ(normalize_entity_key(bad), std::nullopt) << bad;
  EXPECT_EQ(normalize_entity_key(std::string(65, 'a')), std::nullopt);
  EXPECT_EQ(known_entities().size(), 26u);
  EXPECT_EQ(rules_for("unknown").name_field, "name");
}

// A trimmed uz-Latn name wins when it is present. An empty uz-Latn is skipped, and here ru is
// taken over en. A lone language is used as it is, and a row with no name gives "".
TEST(CatalogRules, DisplayNamesAndSearchFolding) {
  const auto& services = rules_for("services");
  struct Name {
    json row;
    std::string expected;
  };
  const std::vector<Name> names = {
      {{{"name_i18n", {{"ru", "УЗИ"}, {"uz-Latn", " UZI qorin "}}}}, "UZI qorin"},
      {{{"name_i18n", {{"en", "Ultrasound"}, {"uz-Latn", ""}, {"ru", "УЗИ"}}}}, "УЗИ"},
      {{{"name_i18n", {{"kk", "Ультрадыбыс"}}}}, "Ультрадыбыс"},
      {json::object(), ""},
  };
  for (const auto& n : names)
    EXPECT_EQ(display_name(services, n.row), n.expected) << n.row;
  EXPECT_EQ(display_name(rules_for("working-hours"), {{"day_of_week", "1"}}), "1");

  EXPECT_EQ(fold_for_search("UZI Qorin"), "uzi qorin");
  EXPECT_EQ(fold_for_search("ЎЗБЕК ҚОҒОЗ ҲАМ Ёлка"), "ўзбек қоғоз ҳам ёлка");
  // Each apostrophe-like mark used in Uzbek Latin spelling folds to a plain ASCII apostrophe.
  EXPECT_EQ(fold_for_search("O‘ZBEK Gʻalla oʼt O`T"), "o'zbek g'alla o't o't");
  EXPECT_EQ(fold_for_search("ÇÖŞĞ"), "çöşğ");
  // Bytes that are not valid UTF-8, such as 0xFF or a lead byte with nothing after it, pass
  // through unchanged instead of failing.
  EXPECT_EQ(fold_for_search(std::string("a\xFF\xC3")), std::string("a\xFF\xC3"));
}

}  // namespace
}  // namespace tulpor::api::catalog
