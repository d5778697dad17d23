/*
 * Holds the referral state machine as a small table of allowed (move, from, to) rules and turns a
 * refused move into a readable message. next_status scans the table for the move and the current
 * status, and refusal_message joins the move's words with the status's words for the 409 text.
 */
#include "api/referrals/transitions.h"

#include <array>

namespace tulpor::api::referrals {

namespace {

struct Rule {
  Move move;
  std::string_view from;
  std::string_view to;
};

// "billed" appears only as a source. Complete on billed gives completed, while cancel on billed
// matches no rule and is refused.
constexpr std::array<Rule, 5> kRules = {{
    {Move::Receive, "pending", "received"},
    {Move::Complete, "received", "completed"},
    {Move::Complete, "billed", "completed"},
    {Move::Cancel, "pending", "canceled"},
    {Move::Cancel, "received", "canceled"},
}};

std::string_view status_words(std::string_view status) {
  if (status == "pending")
    return "hali qabul qilinmagan";
  if (status == "received")
    return "allaqachon qabul qilingan";
  if (status == "billed")
    return "to‘lovi qilingan";
  if (status == "completed")
    return "yakunlangan";
  if (status == "canceled")
    return "bekor qilingan";
  // An unknown status is echoed as it stands in the message.
  return status;
}

std::string_view move_words(Move move) {
  switch (move) {
    case Move::Receive:
      return "qabul qilib";
    case Move::Complete:
      return "yakunlab";
    case Move::Cancel:
      return "bekor qilib";
  }
  return "";
}

}  // namespace

std::optional<std::string_view> next_status(std::string_view from, Move move) {
  for (const auto& rule : kRules)
    if (rule.move == move && rule.from == from)
      return rule.to;
  return std::nullopt;
}

std::string refusal_message(std::string_view from, Move move) {
  return "Yo‘llanmani " + std::string(move_words(move)) + " bo‘lmaydi: u " +
         std::string(status_words(from));
}

}  // namespace tulpor::api::referrals
