/*
 * Builds the demo clinic's desk staff from kOperators. make_demo_operator_pins draws a six-digit
 * PIN for each operator and hashes it. demo_operator_entries turns those PINs into JSON entries
 * for the accounts file. seed_demo_shift_operators writes the operators and two schedules through
 * the given connection. The pins vector is paired with kOperators by index, so it must come from
 * make_demo_operator_pins, in the same order and with the same count, before seeding.
 */
#include "demo/shift_operators.h"

#include <sodium.h>

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "api/shift_operators/record.h"
#include "api/shift_schedules/record.h"
#include "auth/crypto.h"

namespace tulpor::demo {

namespace {

using nlohmann::json;
using tulpor::api::shift_operators::insert_operator;
using tulpor::api::shift_operators::OperatorFields;
namespace shift_schedules = tulpor::api::shift_schedules;

// Each digit ranges over 0–9, so a PIN has 10^6 possible values.
constexpr std::size_t kDemoPinDigits = 6;

struct DemoOperator {
  const char* full_name;
  const char* role;
  const char* color;
  const char* phone;
};
constexpr std::array<DemoOperator, 2> kOperators = {{
    {"Dilnoza Karimova", "cashier", "#2563eb", "+998 90 123 45 67"},
    {"Jasur Toshmatov", "receptionist", "#0891b2", "+998 91 234 56 78"},
}};

// Each digit is randombytes_uniform(10), a uniform draw from 0..9, added to '0'. init_crypto is
// called before the first draw.
std::string random_pin() {
  tulpor::auth::init_crypto();
  std::string pin;
  for (std::size_t i = 0; i < kDemoPinDigits; ++i)
    pin += static_cast<char>('0' + randombytes_uniform(10));
  return pin;
}

// Inserts one schedule that runs on all seven days (1 through 7), with its name in two languages.
// Returns the id that insert_schedule gives back, which the seeding code then uses to assign
// operators.
std::string add_schedule(tulpor::db::Connection& c, const std::string& clinic_id, const char* uz,
                         const char* ru, const char* code, const char* color, const char* start,
                         const char* end) {
  shift_schedules::ScheduleFields s;
  s.name_i18n = json{{"uz-Latn", uz}, {"ru", ru}};
  s.code = std::optional<std::string>(code);
  s.color = std::optional<std::string>(color);
  s.start_time = start;
  s.end_time = end;
  s.days_of_week = std::vector<int>{1, 2, 3, 4, 5, 6, 7};
  return shift_schedules::insert_schedule(c, clinic_id, s);
}

}  // namespace

std::vector<DemoOperatorPin> make_demo_operator_pins() {
  std::vector<DemoOperatorPin> pins;
  for (const auto& o : kOperators) {
    // pin_hash starts empty and is filled from the plain PIN. The plain PIN stays in the struct so
    // demo_operator_entries can write it to the accounts file.
    DemoOperatorPin p{o.full_name, random_pin(), {}};
    p.pin_hash = tulpor::auth::hash_password(p.pin);
    pins.push_back(std::move(p));
  }
  return pins;
}

json demo_operator_entries(const std::vector<DemoOperatorPin>& pins) {
  json entries = json::array();
  for (const auto& p : pins)
    entries.push_back({{"operator", p.full_name}, {"pin", p.pin}});
  return entries;
}

void seed_demo_shift_operators(tulpor::db::Connection& c, const std::string& clinic_id,
                               const std::vector<DemoOperatorPin>& pins) {
  // Operators and PINs are paired by index, so a count mismatch would give an operator the wrong
  // PIN or none. Throwing here aborts the clinic's transaction before anything is inserted.
  if (pins.size() != kOperators.size())
    throw std::runtime_error("one PIN per demo operator is needed");
  std::vector<std::string> ids;
  int order = 1;
  for (std::size_t i = 0; i < kOperators.size(); ++i) {
    const auto& o = kOperators[i];
    OperatorFields f;
    f.full_name = o.full_name;
    f.role = o.role;
    f.color = std::optional<std::string>(o.color);
    f.phone = std::optional<std::string>(o.phone);
    // sort_order counts from 1 in kOperators order.
    f.sort_order = order++;
    ids.push_back(insert_operator(c, clinic_id, f, pins[i].pin_hash));
  }

  // The night schedule starts at 20:00 and ends at 08:00, so it crosses midnight.
  const std::string day = add_schedule(c, clinic_id, "Kunduzgi smena", "Дневная смена", "KUN",
                                       "#2563eb", "08:00:00", "20:00:00");
  const std::string night = add_schedule(c, clinic_id, "Tungi smena", "Ночная смена", "TUN",
                                         "#7c3aed", "20:00:00", "08:00:00");
  // ids follows kOperators order. The first operator is on the day schedule only; the second is on
  // both, flagged true only on the night one.
  shift_schedules::assign_operator(c, clinic_id, day, ids[0], true);
  shift_schedules::assign_operator(c, clinic_id, day, ids[1], false);
  shift_schedules::assign_operator(c, clinic_id, night, ids[1], true);
}

}  // namespace tulpor::demo
