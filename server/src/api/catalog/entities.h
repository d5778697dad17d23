#pragma once
// The catalog's entities as data: for each entity key, the field that names a row and the rules of
// its fields (kind, required, lower bound, default, choices). One table drives validation,
// defaults and display names of every entity; a key without an entry gets the generic rules (one
// required text field `name`).

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tulpor::api::catalog {

enum class FieldKind {
  Text,     // a text (null allowed unless required; required: not blank)
  I18n,     // a multilingual text; required: a non-blank "uz-Latn"
  Number,   // any number
  Integer,  // a whole number
  Money,    // whole so'm, 0 or more, 64-bit
  Boolean,
  Select,  // one of `choices` (texts); "" or null: no value
  Time,    // "HH:MM", 00:00-23:59
  Date,    // "YYYY-MM-DD", a real day
};

struct FieldRule {
  std::string_view key;
  FieldKind kind = FieldKind::Text;
  bool required = false;
  std::optional<double> minimum = std::nullopt;
  std::string_view default_json = {};  // JSON text of the value an absent field gets; empty: none
  std::span<const std::string_view> choices = {};
};

struct EntityRules {
  std::string_view key;         // the entity key ("services"); empty for the generic rules
  std::string_view name_field;  // the field whose value is the row's display name
  std::span<const FieldRule> fields;
  // Rows are served with a plain `name` (the display name) beside their own fields.
  bool name_on_read = false;
};

// The stored form of an entity key: underscores read as hyphens ("lab_tests" is "lab-tests").
// nullopt for a key that is not 1-64 characters of a-z, 0-9, "-" and "_".
std::optional<std::string> normalize_entity_key(std::string_view key);

// The rules of a normalised key; the generic rules for a key without an entry.
const EntityRules& rules_for(std::string_view normalized_key);

// Every entity with its own rules.
std::span<const EntityRules> known_entities();

}  // namespace tulpor::api::catalog
