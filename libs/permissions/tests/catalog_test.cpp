/*
 * Checks the compiled-in catalog against the counts in the shared case table and against fixed
 * role, dangerous and unknown keys. It also gives parse_catalog small hand-built catalogs that it
 * must accept or refuse.
 */
#include "catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "case_table.h"
#include "tulpor/permissions/permissions.h"

namespace tulpor::permissions {
namespace {

TEST(Catalog, HasTheModulesAndKeysOfItsVersionEachKeyOnce) {
  const auto& structure = testing::case_table().at("structure");
  std::set<std::string, std::less<>> modules;
  std::set<std::string, std::less<>> keys;
  for (const auto& key : all_permissions()) {
    // The module is the part of a key before its first dot, so the set counts distinct prefixes.
    modules.insert(key.substr(0, key.find('.')));
    keys.insert(key);
    EXPECT_TRUE(is_known(key)) << key;
  }
  // Adding a key changes the catalog version as well.
  EXPECT_EQ(catalog_version(), "2.2.0");
  EXPECT_EQ(modules.size(), structure.at("modules").get<std::size_t>());
  EXPECT_EQ(all_permissions().size(), structure.at("keys").get<std::size_t>());
  // The set drops duplicates, so equal sizes mean each key appears only once in all_permissions.
  EXPECT_EQ(keys.size(), all_permissions().size());
  EXPECT_EQ(detail::catalog().dangerous.size(), structure.at("dangerous").get<std::size_t>());
}

TEST(Catalog, OwnerRolesHoldEveryKeyAndRolesWithoutAListNone) {
  // Comparing with all_permissions checks order as well, because "*" defaults copy the key list as
  // it stands.
  EXPECT_EQ(role_defaults("clinic_owner"), all_permissions());
  EXPECT_EQ(role_defaults("clinic_admin"), all_permissions());
  EXPECT_TRUE(role_defaults("super_admin").empty());
  EXPECT_TRUE(role_defaults("janitor").empty());
  EXPECT_TRUE(role_defaults("").empty());
}

TEST(Catalog, RoleGroups) {
  struct Row {
    std::string_view role;
    bool owner;
    bool admin;
  };
  // Role codes must match exactly: a code in a different case, or the empty string, belongs to no
  // group.
  for (const auto& row :
       {Row{"clinic_owner", true, true}, Row{"clinic_admin", true, true},
        Row{"super_admin", false, true}, Row{"doctor", false, false}, Row{"staff", false, false},
        Row{"Clinic_owner", false, false}, Row{"", false, false}}) {
    EXPECT_EQ(is_owner_role(row.role), row.owner) << row.role;
    EXPECT_EQ(is_admin_role(row.role), row.admin) << row.role;
  }
}

TEST(Catalog, DangerousKeys) {
  EXPECT_TRUE(is_dangerous("cashier.void"));
  EXPECT_TRUE(is_dangerous("staff.manage_permissions"));
  EXPECT_FALSE(is_dangerous("cashier.view"));
  // reports.custom is not dangerous, and UnknownKeys shows it is not a catalog key at all.
  EXPECT_FALSE(is_dangerous("reports.custom"));
}

TEST(Catalog, UnknownKeys) {
  EXPECT_FALSE(is_known("patients"));
  EXPECT_FALSE(is_known("patients."));
  EXPECT_FALSE(is_known("Patients.view"));
  EXPECT_FALSE(is_known("reports.custom"));
}

TEST(Catalog, RejectsAnInconsistentCatalog) {
  // Builds a full catalog document around the three parts under test, with a fixed version and
  // empty role groups, so each case differs from the accepted one in a single place.
  const auto with = [](std::string_view modules, std::string_view defaults,
                       std::string_view dangerous) {
    return std::string(R"({"version": "1", "modules": )") + std::string(modules) +
           R"(, "role_groups": {"owner": [], "administrative": []}, "role_defaults": )" +
           std::string(defaults) + R"(, "dangerous": )" + std::string(dangerous) + "}";
  };
  const std::string_view one_module = R"([{"module": "a", "actions": ["view"]}])";
  // The accepted case has one role listing a real key and one role with "*". The throwing cases
  // have, in turn, a duplicate action, a default naming an unknown action, a string other than
  // "*", an unknown dangerous key, and text that is not valid JSON; that last one also arrives as
  // runtime_error.
  EXPECT_NO_THROW(detail::parse_catalog(with(one_module, R"({"x": ["a.view"], "o": "*"})", "[]")));
  EXPECT_THROW(
      detail::parse_catalog(with(R"([{"module": "a", "actions": ["view", "view"]}])", "{}", "[]")),
      std::runtime_error);
  EXPECT_THROW(detail::parse_catalog(with(one_module, R"({"x": ["a.edit"]})", "[]")),
               std::runtime_error);
  EXPECT_THROW(detail::parse_catalog(with(one_module, R"({"x": "all"})", "[]")),
               std::runtime_error);
  EXPECT_THROW(detail::parse_catalog(with(one_module, "{}", R"(["b.view"])")), std::runtime_error);
  EXPECT_THROW(detail::parse_catalog("{"), std::runtime_error);
}

}  // namespace
}  // namespace tulpor::permissions
