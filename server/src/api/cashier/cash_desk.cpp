/*
 * Helpers shared by the cashier routes. They cover the common errors, a patient lookup and the
 * guard that ties outgoing money to an open shift and a consumed PIN pass. They also choose the
 * account a payout leaves, and turn ISO moments and query periods into UTC texts. utc_time is the
 * parser beneath both utc_moment and period_of_query. cash_flow_rows groups drawer and provider
 * ledger entries by method, and callers pass it an extra SQL filter and its bind values.
 */
#include "api/cashier/cash_desk.h"

#include <cctype>
#include <chrono>
#include <cstdio>

#include "api/clinic/clinic_day.h"
#include "api/shifts/pin_pass.h"
#include "auth/principal.h"
#include "db/connection.h"
#include "ledger/ledger.h"

namespace tulpor::api::cashier {

using nlohmann::json;
using tulpor::http::ApiError;

ApiError no_open_shift() {
  return ApiError(409, "NO_OPEN_SHIFT",
                  "Smena yopiq. Naqd pul bilan ishlash uchun avval smenani oching");
}

ApiError patient_not_found() {
  return ApiError::validation({{"patient_id", {"Bemor topilmadi"}}}, "Bemor topilmadi");
}

// A row must match both the clinic and the id, so a patient of another clinic counts as missing.
bool patient_exists(tulpor::db::Connection& c, const std::string& clinic, const std::string& id) {
  auto s = c.prepare("SELECT 1 FROM patients WHERE clinic_id = ?1 AND id = ?2");
  s.bind(1, clinic).bind(2, id);
  return s.step();
}

// who.clinic_id is dereferenced without a check, so the principal must belong to a clinic. The
// shift is looked up first, so a closed register answers 409 even when no pass exists.
shifts::OpenShift guarded_shift(tulpor::db::Connection& c, const tulpor::auth::Principal& who,
                                const std::string& register_, const char* used_for) {
  const std::string& clinic = *who.clinic_id;
  auto shift = shifts::open_shift(c, clinic, register_);
  if (!shift)
    throw no_open_shift();
  // A refusal later in the caller's transaction rolls the pass back with everything else.
  if (!shifts::consume_pin_pass(c, clinic, who.session_id, shift->id, used_for))
    throw shifts::pin_pass_required();
  return *shift;
}

// A "safe" source wins over the method. Otherwise cash leaves the register's drawer and any other
// method leaves that provider's clearing account.
std::string paying_account(const std::string& source, const std::string& method,
                           const std::string& register_) {
  if (source == "safe")
    return tulpor::ledger::safe(register_);
  return method == "cash" ? tulpor::ledger::drawer(register_) : tulpor::ledger::provider(method);
}

namespace {

// Returns false when fewer than n characters remain after `at`.
bool digits(std::string_view t, std::size_t at, std::size_t n) {
  if (t.size() < at + n)
    return false;
  for (std::size_t i = at; i < at + n; ++i)
    if (!std::isdigit(static_cast<unsigned char>(t[i])))
      return false;
  return true;
}

// Assumes digits() has already confirmed the n characters.
int number(std::string_view t, std::size_t at, std::size_t n) {
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i)
    v = v * 10 + (t[i] - '0');
  return v;
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> utc_time(std::string_view t) {
  // YYYY-MM-DDTHH:MM[:SS[.fff…]](Z|±HH:MM)
  if (!(digits(t, 0, 4) && t[4] == '-' && digits(t, 5, 2) && t[7] == '-' && digits(t, 8, 2) &&
        t.size() > 16 && (t[10] == 'T' || t[10] == ' ') && digits(t, 11, 2) && t[13] == ':' &&
        digits(t, 14, 2)))
    return std::nullopt;
  // parse_ymd refuses impossible calendar days, which the digit checks alone let through.
  const auto date = parse_ymd(t.substr(0, 10));
  if (!date)
    return std::nullopt;
  std::size_t i = 16;
  int sec = 0, ms = 0;
  // Seconds are present only when a colon follows the minutes; otherwise sec stays 0.
  if (i < t.size() && t[i] == ':') {
    if (!digits(t, i + 1, 2))
      return std::nullopt;
    sec = number(t, i + 1, 2);
    i += 3;
    // Digits beyond the third are consumed but dropped, and fewer are scaled up: ".5" gives 500 ms
    // and ".1234" gives 123 ms.
    if (i < t.size() && t[i] == '.') {
      std::size_t n = 0;
      ++i;
      while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        if (n < 3)
          ms = ms * 10 + (t[i] - '0');
        ++n;
        ++i;
      }
      // A dot with no digits after it refuses the whole text.
      if (n == 0)
        return std::nullopt;
      for (; n < 3; ++n)
        ms *= 10;
    }
  }
  int offset_min = 0;
  // 'Z' must be the last character. Its empty branch leaves the offset at zero.
  if (i < t.size() && t[i] == 'Z' && i + 1 == t.size()) {
  } else if (i < t.size() && (t[i] == '+' || t[i] == '-') && i + 6 == t.size() &&
             digits(t, i + 1, 2) && t[i + 3] == ':' && digits(t, i + 4, 2)) {
    // "+05:30" gives 330 minutes, and a leading minus makes it -330.
    offset_min = number(t, i + 1, 2) * 60 + number(t, i + 4, 2);
    if (t[i] == '-')
      offset_min = -offset_min;
  } else {
    return std::nullopt;
  }
  const int hh = number(t, 11, 2), mm = number(t, 14, 2);
  // Ranges are checked only after parsing; offsets are limited to ±14 hours.
  if (hh > 23 || mm > 59 || sec > 59 || offset_min > 14 * 60 || offset_min < -14 * 60)
    return std::nullopt;
  // The offset is subtracted through the minutes term. 10:30 at +05:00 becomes 10 h + (30 − 300)
  // min, which is 05:30 UTC, and sys_days arithmetic carries any result across midnight into the
  // neighbouring day.
  const auto moment = std::chrono::sys_days(*date) + std::chrono::hours(hh) +
                      std::chrono::minutes(mm - offset_min) + std::chrono::seconds(sec) +
                      std::chrono::milliseconds(ms);
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(moment);
}

std::optional<std::string> utc_moment(std::string_view text) {
  const auto t = utc_time(text);
  return t ? std::optional(iso_utc(*t)) : std::nullopt;
}

std::pair<std::string, std::string> period_of_query(const tulpor::http::RequestContext& ctx,
                                                    const std::string& zone,
                                                    const std::string& today) {
  // Each bound is today's clinic-day bound when absent or empty, and that day's bound when given
  // as a ten-character day. Otherwise it is parsed as a moment with an offset, and any other text
  // refuses the key with 422.
  const auto bound = [&](const char* key, bool end) -> std::string {
    const auto text = ctx.query.get(key);
    if (!text || text->empty()) {
      const auto day = utc_bounds_of_day(zone, today);
      return end ? day.second : day.first;
    }
    if (text->size() == 10 && parse_ymd(*text)) {
      // A bare day is the clinic's day; `to` takes the whole of it.
      const auto day = utc_bounds_of_day(zone, *text);
      return end ? day.second : day.first;
    }
    // A moment: `to` is its last millisecond included.
    if (const auto t = utc_time(*text))
      return iso_utc(end ? *t + std::chrono::milliseconds(1) : *t);
    throw ApiError::validation({{key, {"ISO vaqt bo'lishi kerak"}}});
  };
  return {bound("from", false), bound("to", true)};
}

// `filter` is pasted into the SQL text, and `binds` fill ?1..?n in order. A safe-bound encashment
// (ref_id 'Seyf') is grouped as "__transfer__". A provider account is grouped under the text after
// "provider:", where substr(…, 10) skips the nine-character prefix. Everything else is grouped as
// "cash". Positive amounts sum into in, negative ones into out.
json cash_flow_rows(tulpor::db::Connection& c, const std::string& filter,
                    const std::vector<std::string>& binds) {
  auto s = c.prepare(
      "SELECT CASE WHEN p.kind = 'encashment' AND p.ref_id = 'Seyf' THEN '__transfer__' "
      " WHEN e.account LIKE 'provider:%' THEN substr(e.account, 10) ELSE 'cash' END AS m, "
      " coalesce(sum(CASE WHEN e.amount_uzs > 0 THEN e.amount_uzs ELSE 0 END), 0), "
      " coalesce(sum(CASE WHEN e.amount_uzs < 0 THEN -e.amount_uzs ELSE 0 END), 0) "
      "FROM ledger_postings p JOIN ledger_entries e ON e.posting_id = p.id "
      "WHERE (e.account = 'drawer:' || p.register OR e.account LIKE 'provider:%') AND " +
      filter + " GROUP BY 1 ORDER BY 1");
  int i = 1;
  for (const auto& b : binds)
    s.bind(i++, b);
  json rows = json::array();
  while (s.step()) {
    const std::int64_t in = s.column_int(1), out = s.column_int(2);
    rows.push_back(
        {{"method", s.column_text(0)}, {"in_uzs", in}, {"out_uzs", out}, {"net_uzs", in - out}});
  }
  return rows;
}

// ymd must be a valid day, because the parse result is dereferenced unchecked.
std::string day_before(const std::string& ymd) {
  const auto date = parse_ymd(ymd);
  // Stepping back on sys_days handles month and year edges, so the first of a month gives the last
  // day of the month before.
  const std::chrono::year_month_day prev{std::chrono::sys_days(*date) - std::chrono::days(1)};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(prev.year()),
                static_cast<unsigned>(prev.month()), static_cast<unsigned>(prev.day()));
  return buf;
}

}  // namespace tulpor::api::cashier
