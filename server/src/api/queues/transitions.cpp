/*
 * Queue-entry transitions and labels are resolved by linear search over small constant tables,
 * with no state kept between calls. next_status looks up kRules to find where a move leads from a
 * given state, or nullopt when the move is refused. refusal_message builds the 409 text by joining
 * refused_action's Uzbek phrase with the current state's label from kLabels.
 */
#include "api/queues/transitions.h"

namespace tulpor::api::queues {

namespace {

struct Rule {
  Move move;
  std::string_view from;
  std::string_view to;
};

// Skip has two rows, from waiting and from called, so an entry can leave until it is accepted.
// Serving allows only complete, and served and left have no rules at all, so every move from them
// yields nullopt.
constexpr std::array<Rule, 5> kRules = {{
    {Move::Call, "waiting", "called"},
    {Move::Accept, "called", "serving"},
    {Move::Complete, "serving", "served"},
    {Move::Skip, "waiting", "left"},
    {Move::Skip, "called", "left"},
}};

struct Label {
  std::string_view status;
  std::string_view text;
};

constexpr std::array<Label, 5> kLabels = {{
    {"waiting", "Kutmoqda"},
    {"called", "Chaqirildi"},
    {"serving", "Qabulda"},
    {"served", "Yakunlangan"},
    {"left", "Ketdi"},
}};

std::string_view refused_action(Move move) {
  switch (move) {
    case Move::Call:
      return "Bemorni chaqirib bo‘lmaydi";
    case Move::Accept:
      return "Bemorni qabulga olib bo‘lmaydi";
    case Move::Complete:
      return "Qabulni yakunlab bo‘lmaydi";
    case Move::Skip:
      return "Navbatni o‘tkazib yuborib bo‘lmaydi";
  }
  // This is reached only for a value outside the four enumerators, and the refusal then starts
  // with an empty phrase.
  return "";
}

}  // namespace

bool is_status(std::string_view text) {
  for (const auto status : kStatuses)
    if (status == text)
      return true;
  return false;
}

std::string_view status_label(std::string_view status) {
  for (const auto& label : kLabels)
    if (label.status == status)
      return label.text;
  // An unknown status falls back to its own text, so "paused" is labelled "paused".
  return status;
}

std::optional<std::string_view> next_status(std::string_view from, Move move) {
  for (const auto& rule : kRules)
    if (rule.move == move && rule.from == from)
      return rule.to;
  return std::nullopt;
}

std::string refusal_message(std::string_view from, Move move) {
  return std::string(refused_action(move)) + ": navbat holati “" + std::string(status_label(from)) +
         "”";
}

}  // namespace tulpor::api::queues
