#pragma once
// The states of a queue entry and the moves between them:
//
//   waiting --call / call-next--> called --accept--> serving --complete--> served
//      |                            |
//      '-----------skip-------------'--> left
//
// Every other move is refused with 409 INVALID_STATE and a message naming the current state.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tulpor::api::queues {

enum class Move { Call, Accept, Complete, Skip };

// In the order a patient moves through them.
inline constexpr std::array<std::string_view, 5> kStatuses = {"waiting", "called", "serving",
                                                              "served", "left"};

bool is_status(std::string_view text);

// The state's label as the desks show it ("Kutmoqda", ...); the text itself for anything else.
std::string_view status_label(std::string_view status);

// The state the move leads to from `from`; nullopt when the move is not allowed from there.
std::optional<std::string_view> next_status(std::string_view from, Move move);

// Why the move is refused from `from`, in Uzbek, naming the state by its label.
std::string refusal_message(std::string_view from, Move move);

}  // namespace tulpor::api::queues
