#pragma once
// The referral's states and the moves between them:
//
//   pending --receive--> received --complete--> completed
//      |                   |  ^                    ^
//      |                   |  '-- (checkout) billed -'  (complete)
//      '------cancel------'-----> canceled
//
// "billed" is set by the checkout that pays the referral, never by these moves. Every other move
// is refused with 409 and a readable message.

#include <optional>
#include <string>
#include <string_view>

namespace tulpor::api::referrals {

enum class Move { Receive, Complete, Cancel };

// The status the move leads to from `from`; nullopt when the move is not allowed from there.
std::optional<std::string_view> next_status(std::string_view from, Move move);

// Why the move is refused from `from`, in Uzbek.
std::string refusal_message(std::string_view from, Move move);

}  // namespace tulpor::api::referrals
