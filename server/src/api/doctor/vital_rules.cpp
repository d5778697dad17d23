/*
 * Classifies vital-sign values and the body-mass index using a thresholds document that is
 * compiled in as JSON text. The text is parsed once, on the first call that needs it, into a Rules
 * value held in a function-local static. Every public function reads from that value. A kind's
 * rules are tried in their listed order, and the first rule that matches gives the level; a value
 * that no rule matches is normal. A missing key or an unknown level in the document makes that
 * first call throw.
 */
#include "api/doctor/vital_rules.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tulpor::api::doctor::detail {
std::string_view vital_thresholds_json();
}

namespace tulpor::api::doctor {

namespace {

// One threshold. It matches when any bound it sets holds: value below `below`, above `above`, or
// at least `at_least`. Unset bounds never match.
struct Rule {
  VitalLevel level = VitalLevel::Normal;
  std::optional<double> below, above, at_least;
};

struct Kind {
  std::string label;
  std::vector<Rule> rules;
};

// A BMI band covers values under `below`; a band without it takes any value that reaches it.
struct BmiBand {
  std::optional<double> below;
  std::string category;
  VitalLevel level = VitalLevel::Normal;
};

struct Rules {
  std::vector<std::string> order;
  // std::less<> lets find take a string_view without building a std::string.
  std::map<std::string, Kind, std::less<>> kinds;
  std::vector<BmiBand> bmi;
  std::map<std::string, AcceptedRange, std::less<>> accepted;
};

VitalLevel parse_level(const std::string& text) {
  if (text == "normal")
    return VitalLevel::Normal;
  if (text == "warning")
    return VitalLevel::Warning;
  if (text == "critical")
    return VitalLevel::Critical;
  // Any other text stops parsing, so a misspelt level fails at once instead of counting as normal.
  throw std::runtime_error("thresholds.json: unknown level " + text);
}

std::optional<double> number_at(const nlohmann::json& j, const char* key) {
  if (!j.contains(key))
    return std::nullopt;
  return j.at(key).get<double>();
}

Rules parse() {
  const auto j = nlohmann::json::parse(detail::vital_thresholds_json());
  Rules r;
  r.order = j.at("order").get<std::vector<std::string>>();
  // Only kinds listed in `order` are read; an entry of `kinds` not named there is ignored.
  for (const auto& name : r.order) {
    const auto& k = j.at("kinds").at(name);
    Kind kind{k.at("label").get<std::string>(), {}};
    for (const auto& rule : k.at("rules"))
      kind.rules.push_back({parse_level(rule.at("level").get<std::string>()),
                            number_at(rule, "below"), number_at(rule, "above"),
                            number_at(rule, "at_least")});
    r.kinds.emplace(name, std::move(kind));
  }
  for (const auto& band : j.at("bmi"))
    r.bmi.push_back({number_at(band, "below"), band.at("category").get<std::string>(),
                     parse_level(band.at("level").get<std::string>())});
  for (const auto& [name, range] : j.at("accepted").items())
    r.accepted.emplace(name,
                       AcceptedRange{range.at("min").get<double>(), range.at("max").get<double>()});
  return r;
}

// The static is initialised once, even under concurrent first calls. If parse throws, the static
// stays uninitialised and the next call parses again.
const Rules& rules() {
  static const Rules r = parse();
  return r;
}

bool matches(const Rule& rule, double value) {
  return (rule.below && value < *rule.below) || (rule.above && value > *rule.above) ||
         (rule.at_least && value >= *rule.at_least);
}

}  // namespace

std::string_view level_name(VitalLevel level) {
  switch (level) {
    case VitalLevel::Warning:
      return "warning";
    case VitalLevel::Critical:
      return "critical";
    case VitalLevel::Normal:
      break;
  }
  return "normal";
}

const std::vector<std::string>& vital_kinds() {
  return rules().order;
}

std::string_view vital_label(std::string_view kind) {
  const auto it = rules().kinds.find(kind);
  // An unknown kind is used as its own label.
  return it == rules().kinds.end() ? kind : std::string_view(it->second.label);
}

VitalLevel classify_vital(std::string_view kind, double value) {
  const auto it = rules().kinds.find(kind);
  // Unknown kinds and NaN or infinite values count as normal rather than as an error.
  if (it == rules().kinds.end() || !std::isfinite(value))
    return VitalLevel::Normal;
  for (const auto& rule : it->second.rules)
    if (matches(rule, value))
      return rule.level;
  return VitalLevel::Normal;
}

std::optional<Bmi> compute_bmi(std::optional<double> weight_kg, std::optional<double> height_cm) {
  if (!weight_kg || !height_cm || !std::isfinite(*weight_kg) || !std::isfinite(*height_cm) ||
      *weight_kg <= 0 || *height_cm <= 0)
    return std::nullopt;
  // Example: 70 kg at 175 cm is 70 / 3.0625 = 22.857..., times 10 plus 0.5 gives 229.07, which
  // floors to 229, so the value is 22.9.
  const double metres = *height_cm / 100;
  // The same double arithmetic as the interface's Math.floor(x * 10 + 0.5) / 10.
  const double value = std::floor((*weight_kg / (metres * metres)) * 10 + 0.5) / 10;
  // Bands are tried in file order, and the first one without a limit or with a limit above the
  // value wins. The result is nullopt when every band has a limit the value reaches.
  for (const auto& band : rules().bmi)
    if (!band.below || value < *band.below)
      return Bmi{value, band.category, band.level};
  return std::nullopt;
}

std::optional<AcceptedRange> accepted_range(std::string_view measure) {
  const auto it = rules().accepted.find(measure);
  if (it == rules().accepted.end())
    return std::nullopt;
  return it->second;
}

}  // namespace tulpor::api::doctor
