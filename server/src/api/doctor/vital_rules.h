#pragma once
// Adult vital-sign norms: the levels of a measure and the body-mass index. The rules are the
// interface's packages/schemas/src/vitals/thresholds.json, compiled in, so both sides classify a
// value the same (server.unit.VitalRules runs the shared cases.json through this code).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::api::doctor {

enum class VitalLevel { Normal, Warning, Critical };

std::string_view level_name(VitalLevel level);

// The classified kinds in their listed order (temperature_c, pulse_bpm, systolic_mmhg,
// diastolic_mmhg, oxygen_saturation).
const std::vector<std::string>& vital_kinds();

// The level of one value; a kind that is not classified or a value that is not finite is normal.
VitalLevel classify_vital(std::string_view kind, double value);

struct Bmi {
  double value = 0;  // one decimal, half up
  std::string category;
  VitalLevel level = VitalLevel::Normal;
};

// nullopt when either measure is missing, zero, negative or not finite.
std::optional<Bmi> compute_bmi(std::optional<double> weight_kg, std::optional<double> height_cm);

struct CriticalVital {
  std::string kind;
  std::string label;
  double value = 0;
};

// Every critical value of the classified kinds, in their order; `value_of(kind)` gives a kind's
// value or nullopt when it has none.
template <typename Lookup>
std::vector<CriticalVital> critical_vitals(Lookup value_of);

// The inclusive range the server accepts for a measure (every measure of a vital-sign record).
struct AcceptedRange {
  double min = 0;
  double max = 0;
};
std::optional<AcceptedRange> accepted_range(std::string_view measure);

std::string_view vital_label(std::string_view kind);

template <typename Lookup>
std::vector<CriticalVital> critical_vitals(Lookup value_of) {
  std::vector<CriticalVital> out;
  for (const auto& kind : vital_kinds()) {
    const std::optional<double> value = value_of(kind);
    if (value && classify_vital(kind, *value) == VitalLevel::Critical)
      out.push_back({kind, std::string(vital_label(kind)), *value});
  }
  return out;
}

}  // namespace tulpor::api::doctor
