#pragma once
// The journal's feed: every movement of money and of the cash desk as one list, newest first,
// read page by page with a keyset cursor. Each source is one entry of feed_sources(); a later
// source (pharmacy sales, inpatient events, ...) joins by adding its entry there. A source
// returns its own rows newest first after the cursor; the feed merges them.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::journal {

struct FeedCursor {
  std::string occurred_at;
  std::string row_id;
};

struct FeedQuery {
  std::string clinic_id;
  std::optional<std::string> from;  // ISO UTC, inclusive
  std::optional<std::string> to;    // ISO UTC, inclusive
  std::optional<std::string> register_;
  std::optional<std::string> source_filter;  // "transactions", "expenses", "shifts", ...
  std::optional<std::string> search;         // a LIKE pattern of the lower-case text
  std::optional<std::int64_t> amount;
  std::int64_t amount_tolerance = 0;
  bool include_void = false;
  std::int64_t limit = 300;
  std::optional<FeedCursor> before;
  // The reader's language: the texts the feed itself writes (a shift's "Smena ochildi") are made
  // in it when read, so no stored row holds them.
  std::string language = "uz-Latn";
};

struct FeedRow {
  std::string occurred_at;
  std::string row_id;
  nlohmann::json entry;
};

struct FeedSource {
  std::string_view name;
  // The source filters (the page's "Bo'lim" choice) that include this source.
  std::vector<std::string_view> filters;
  // At most `limit` rows of the source after q.before, newest first, q's filters applied.
  std::function<std::vector<FeedRow>(tulpor::db::Connection&, const FeedQuery&, std::int64_t)>
      fetch;
};

// The one table of sources.
const std::vector<FeedSource>& feed_sources();

// "<occurred_at>|<row id>", and back (nullopt for text that is not a cursor).
std::string encode_cursor(const FeedCursor& cursor);
std::optional<FeedCursor> decode_cursor(std::string_view text);

// The page: the newest q.limit rows of every source q selects, each entry with its `cursor`.
nlohmann::json read_feed(tulpor::db::Connection& c, const FeedQuery& q);

}  // namespace tulpor::api::journal
