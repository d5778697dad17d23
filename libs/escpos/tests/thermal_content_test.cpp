/*
 * Checks parse_thermal_content on its own. A field of the wrong type must yield a ContentError
 * that names the field by its path and the JSON type that was expected. Null fields count as
 * absent and fall back to their defaults.
 */
#include "tulpor/escpos/thermal_content.h"

#include <gtest/gtest.h>

namespace tulpor::escpos {
namespace {

using nlohmann::json;

// Paths use dots for object fields and [i] for array positions, and the whole document has the
// empty path. A number such as 0 is refused where a boolean belongs, and the string "2" is refused
// where a number belongs. A line without text or an item without a name is refused even when its
// other fields are valid.
TEST(ThermalContentParse, RefusesBrokenTypesWithThePathOfTheField) {
  const struct {
    const char* document;
    const char* path;
    const char* expected;
  } cases[] = {
      {R"([])", "", "object"},
      {R"({"header":5})", "header", "string"},
      {R"({"subheader":true})", "subheader", "string"},
      {R"({"title":{}})", "title", "string"},
      {R"({"footer":[]})", "footer", "string"},
      {R"({"total_uzs":"100"})", "total_uzs", "number"},
      {R"({"paid_uzs":false})", "paid_uzs", "number"},
      {R"({"debt_uzs":"0"})", "debt_uzs", "number"},
      {R"({"cut":"no"})", "cut", "boolean"},
      {R"({"cut":0})", "cut", "boolean"},
      {R"({"lines":{}})", "lines", "array"},
      {R"({"lines":["a"]})", "lines[0]", "object"},
      {R"({"lines":[{"text":"a"},{"bold":true}]})", "lines[1].text", "string"},
      {R"({"lines":[{"text":null}]})", "lines[0].text", "string"},
      {R"({"lines":[{"text":1}]})", "lines[0].text", "string"},
      {R"({"lines":[{"text":"a","align":1}]})", "lines[0].align", "string"},
      {R"({"lines":[{"text":"a","bold":"yes"}]})", "lines[0].bold", "boolean"},
      {R"({"lines":[{"text":"a","double":1}]})", "lines[0].double", "boolean"},
      {R"({"items":"x"})", "items", "array"},
      {R"({"items":[{"qty":1}]})", "items[0].name", "string"},
      {R"({"items":[{"name":"a","qty":"2"}]})", "items[0].qty", "number"},
      {R"({"items":[{"name":"a","amount":"5"}]})", "items[0].amount", "number"},
      {R"({"items":[null]})", "items[0]", "object"},
  };
  // ASSERT_TRUE returns from the whole test on the first document that parses, so the std::get
  // calls below never meet the wrong alternative; any later cases are then not run.
  for (const auto& c : cases) {
    const auto result = parse_thermal_content(json::parse(c.document));
    ASSERT_TRUE(std::holds_alternative<ContentError>(result)) << c.document;
    EXPECT_EQ(std::get<ContentError>(result).path, c.path) << c.document;
    EXPECT_EQ(std::get<ContentError>(result).expected, c.expected) << c.document;
  }
}

// Null optional fields stay unset, so a null cut later means the receipt is cut. Unknown keys such
// as qr and x are skipped without error. Inside lines and items, a null align reads as "left", a
// null qty as 1 and a null amount as 0.
TEST(ThermalContentParse, NullIsAbsentAndUnknownFieldsAreIgnored) {
  const auto result = parse_thermal_content(json::parse(
      R"({"header":null,"cut":null,"qr":"https://x","lines":[{"text":"a","align":null,"x":1}],
          "items":[{"name":"n","qty":null,"amount":null}],"total_uzs":null})"));
  ASSERT_TRUE(std::holds_alternative<ThermalContent>(result));
  const auto& c = std::get<ThermalContent>(result);
  EXPECT_FALSE(c.header);
  EXPECT_FALSE(c.cut);
  EXPECT_FALSE(c.total_uzs);
  ASSERT_TRUE(c.lines);
  EXPECT_EQ(c.lines->at(0).align, "left");
  ASSERT_TRUE(c.items);
  EXPECT_EQ(c.items->at(0).qty, 1);
  EXPECT_EQ(c.items->at(0).amount, 0);
}

}  // namespace
}  // namespace tulpor::escpos
