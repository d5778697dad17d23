/*
 * Computes the journal's period summary from ledger entries, and builds the per-source layout by
 * merging the shared defaults with one clinic's overrides. summary runs three sums over a single
 * WHERE clause through sum_of. effective_layout LEFT JOINs the defaults with the clinic's
 * overrides, and an override wins field by field unless the default locks that field.
 * upsert_layout_override checks the body against the fixed tone and icon lists and the default's
 * lock flags, writes the row, then returns the stored row read back through layout_overrides.
 * Every function takes a Connection from its caller, and the routes wrap the two writers in a
 * transaction.
 */
#include "api/journal/views.h"

#include <array>

#include "api/body_fields.h"
#include "auth/crypto.h"
#include "auth/service.h"
#include "db/connection.h"
#include "http/error.h"

namespace tulpor::api::journal {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;

// The only accepted color_tone values. Narrowing this list affects new writes only, because
// effective_layout returns stored tones without checking them against it.
constexpr std::array<std::string_view, 14> kTones = {
    "emerald", "violet", "sky",   "indigo", "amber", "rose", "cyan",
    "slate",   "blue",   "green", "orange", "pink",  "teal", "red"};
constexpr std::array<std::string_view, 11> kIcons = {
    "wallet",           "receipt",      "stethoscope", "user",   "arrow-down", "arrow-up",
    "arrow-right-left", "shield-check", "log-out",     "log-in", "file-text"};

// Linear scan, which is enough for lists of 11 and 14 names.
template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, std::string_view v) {
  for (const auto x : list)
    if (x == v)
      return true;
  return false;
}

// Binds clinic, from and to as ?1–?3, and the register as ?4 (null when absent). It steps once and
// reads column 0 of the single aggregate row, turning a null into 0.
std::int64_t sum_of(tulpor::db::Connection& c, const std::string& sql, const std::string& clinic,
                    const std::string& from, const std::string& to,
                    const std::optional<std::string>& register_) {
  auto s = c.prepare(sql);
  s.bind(1, clinic).bind(2, from).bind(3, to);
  s.bind_optional(4, register_);
  s.step();
  return s.column_is_null(0) ? 0 : s.column_int(0);
}

}  // namespace

json summary(tulpor::db::Connection& c, const std::string& clinic, const std::string& from,
             const std::string& to, const std::optional<std::string>& register_) {
  // Both ends of the window are inclusive. The CAST(?4 AS TEXT) IS NULL test lets one statement
  // serve both with and without a register filter.
  const std::string base =
      "FROM ledger_entries e JOIN ledger_postings p ON p.id = e.posting_id WHERE p.clinic_id = ?1 "
      "AND p.created_at >= ?2 AND p.created_at <= ?3 AND (CAST(?4 AS TEXT) IS NULL OR "
      "p.register = ?4) ";
  // The summed revenue entries are negated, so entries that sum to -150000 report a revenue of
  // 150000.
  const std::int64_t revenue =
      -sum_of(c, "SELECT COALESCE(sum(e.amount_uzs), 0) " + base + "AND e.account = 'revenue'",
              clinic, from, to, register_);
  // Sums the drawer, provider and safe entries of refund postings, negated so that money leaving
  // them reports as a positive refund figure.
  const std::int64_t refunds =
      -sum_of(c,
              "SELECT COALESCE(sum(e.amount_uzs), 0) " + base +
                  "AND p.kind = 'refund' AND (e.account LIKE 'drawer:%' OR e.account LIKE "
                  "'provider:%' OR e.account LIKE 'safe:%')",
              clinic, from, to, register_);
  // Expense entries are summed as they are, without negation.
  const std::int64_t expenses =
      sum_of(c, "SELECT COALESCE(sum(e.amount_uzs), 0) " + base + "AND e.account = 'expenses'",
             clinic, from, to, register_);
  // profit is revenue minus expenses; refunds are not subtracted again. The other module figures
  // are fixed at 0.
  return {{"revenue", revenue},
          {"refunds", refunds},
          {"expenses", expenses},
          {"payroll", 0},
          {"commission_accrued", 0},
          {"pharmacy_profit", 0},
          {"profit", revenue - expenses},
          {"pharmacy_debt_window", 0},
          {"window", {{"from", from}, {"to", to}}}};
}

json effective_layout(tulpor::db::Connection& c, const std::string& clinic) {
  auto s = c.prepare(
      "SELECT d.source_key, d.display_label_i18n, d.color_tone, d.icon_key, d.sort_order, "
      "d.is_visible, d.lock_label, d.lock_color, d.lock_icon, d.lock_order, d.lock_visible, "
      "o.display_label_i18n, o.color_tone, o.icon_key, o.sort_order, o.is_visible "
      "FROM journal_layout_defaults d LEFT JOIN journal_layout_overrides o ON "
      "o.source_key = d.source_key AND o.clinic_id = ?1");
  s.bind(1, clinic);
  json rows = json::array();
  while (s.step()) {
    // Lock flags from columns 6–10 of the default row, in the order label, color, icon, order,
    // visible.
    const bool ll = s.column_int(6) != 0, lc = s.column_int(7) != 0, li = s.column_int(8) != 0,
               lo = s.column_int(9) != 0, lv = s.column_int(10) != 0;
    // Uses the override column when the field is not locked and the override is not null;
    // otherwise the default column.
    const auto pick_text = [&](int def, int over, bool locked) {
      return !locked && !s.column_is_null(over) ? s.column_text(over) : s.column_text(def);
    };
    // Parsing without exceptions turns malformed label text into a non-object, which is then
    // replaced by an empty object.
    json label = json::parse(pick_text(1, 11, ll), nullptr, false);
    rows.push_back(
        {{"source_key", s.column_text(0)},
         {"display_label_i18n", label.is_object() ? label : json::object()},
         {"color_tone", pick_text(2, 12, lc)},
         {"icon_key", pick_text(3, 13, li)},
         {"sort_order", !lo && !s.column_is_null(14) ? s.column_int(14) : s.column_int(4)},
         {"is_visible", (!lv && !s.column_is_null(15) ? s.column_int(15) : s.column_int(5)) != 0},
         {"is_locked_label", ll},
         {"is_locked_color", lc},
         {"is_locked_icon", li},
         {"is_locked_order", lo},
         {"is_locked_visible", lv}});
  }
  // stable_sort keeps the database's row order among equal sort_order values. The query has no
  // ORDER BY, so those ties follow whatever order the database returns.
  std::stable_sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
    return a.at("sort_order").get<std::int64_t>() < b.at("sort_order").get<std::int64_t>();
  });
  return rows;
}

// Stored values as they are: a null field means no override for it, and a label is parsed without
// exceptions.
json layout_overrides(tulpor::db::Connection& c, const std::string& clinic) {
  auto s = c.prepare(
      "SELECT id, clinic_id, source_key, display_label_i18n, color_tone, icon_key, sort_order, "
      "is_visible FROM journal_layout_overrides WHERE clinic_id = ?1 ORDER BY source_key");
  s.bind(1, clinic);
  json out = json::array();
  while (s.step())
    out.push_back(
        {{"id", s.column_text(0)},
         {"clinic_id", s.column_text(1)},
         {"source_key", s.column_text(2)},
         {"display_label_i18n",
          s.column_is_null(3) ? json(nullptr) : json::parse(s.column_text(3), nullptr, false)},
         {"color_tone", s.column_is_null(4) ? json(nullptr) : json(s.column_text(4))},
         {"icon_key", s.column_is_null(5) ? json(nullptr) : json(s.column_text(5))},
         {"sort_order", s.column_is_null(6) ? json(nullptr) : json(s.column_int(6))},
         {"is_visible", s.column_is_null(7) ? json(nullptr) : json(s.column_int(7) != 0)}});
  return out;
}

// Every field check records its failure through body.fail, and body.done() runs only after all of
// them and before any write. A single request can therefore name several bad fields.
json upsert_layout_override(tulpor::db::Connection& c, const std::string& clinic,
                            const json& body_json) {
  BodyFields body(body_json);
  const auto key = body.text("source_key", {.required = true, .max = 64});
  std::optional<std::string> label;
  if (const auto v = body.value("display_label_i18n")) {
    // A valid label is an object of at most 8 locales, each key at most 10 bytes, each value a
    // string of 1–60 UTF-8 characters. A non-string value counts as length 0 and is refused.
    bool ok = v->is_object() && v->size() <= 8;
    if (ok)
      for (const auto& [locale, text] : v->items()) {
        const std::size_t n =
            text.is_string() ? utf8_length(text.get_ref<const std::string&>()) : 0;
        ok = ok && locale.size() <= 10 && n >= 1 && n <= 60;
      }
    if (ok)
      label = v->dump();
    else
      body.fail("display_label_i18n", "Nom noto'g'ri (1-60 belgi)");
  }
  const auto tone = body.text("color_tone", {.max = 20});
  if (tone && !one_of(kTones, *tone))
    body.fail("color_tone", "Rang noto'g'ri");
  const auto icon = body.text("icon_key", {.max = 30});
  if (icon && !one_of(kIcons, *icon))
    body.fail("icon_key", "Belgi noto'g'ri");
  const auto order = body.integer("sort_order", {.min = -100000, .max = 100000});
  const auto visible = body.boolean("is_visible");
  // An unknown source_key is refused. A locked field may not appear in the body at all, not even
  // as null.
  if (key) {
    auto d = c.prepare(
        "SELECT lock_label, lock_color, lock_icon, lock_order, lock_visible FROM "
        "journal_layout_defaults WHERE source_key = ?1");
    d.bind(1, *key);
    if (!d.step()) {
      body.fail("source_key", "Bunday manba yo'q");
    } else {
      // These names follow the order of the five lock columns selected just above, so index i
      // pairs a field with its lock.
      const char* fields[] = {"display_label_i18n", "color_tone", "icon_key", "sort_order",
                              "is_visible"};
      for (int i = 0; i < 5; ++i)
        if (d.column_int(i) != 0 && body.has(fields[i]))
          body.fail(fields[i], "Bu maydon qulflangan");
    }
  }
  body.done();
  // A field left out keeps its override; a field sent as null clears it.
  const auto keep = [&](const char* k) { return body.has(k) ? 0 : 1; };
  // On a first insert, absent fields are bound as null and so store no override.
  auto s = c.prepare(
      "INSERT INTO journal_layout_overrides (id, clinic_id, source_key, display_label_i18n, "
      "color_tone, icon_key, sort_order, is_visible, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
      "?7, ?8, ?9) ON CONFLICT (clinic_id, source_key) DO UPDATE SET "
      "display_label_i18n = CASE WHEN ?10 <> 0 THEN journal_layout_overrides.display_label_i18n "
      "ELSE ?4 END, "
      "color_tone = CASE WHEN ?11 <> 0 THEN journal_layout_overrides.color_tone ELSE ?5 END, "
      "icon_key = CASE WHEN ?12 <> 0 THEN journal_layout_overrides.icon_key ELSE ?6 END, "
      "sort_order = CASE WHEN ?13 <> 0 THEN journal_layout_overrides.sort_order ELSE ?7 END, "
      "is_visible = CASE WHEN ?14 <> 0 THEN journal_layout_overrides.is_visible ELSE ?8 END, "
      "updated_at = ?9");
  s.bind(1, tulpor::auth::new_uuid()).bind(2, clinic).bind(3, *key);
  s.bind_optional(4, label);
  s.bind_optional(5, tone);
  s.bind_optional(6, icon);
  order ? s.bind(7, *order) : s.bind_null(7);
  visible ? s.bind(8, std::int64_t{*visible ? 1 : 0}) : s.bind_null(8);
  s.bind(9, tulpor::auth::iso_now());
  s.bind(10, std::int64_t{keep("display_label_i18n")});
  s.bind(11, std::int64_t{keep("color_tone")});
  s.bind(12, std::int64_t{keep("icon_key")});
  s.bind(13, std::int64_t{keep("sort_order")});
  s.bind(14, std::int64_t{keep("is_visible")});
  s.step();
  // Re-reads the clinic's overrides and returns the one for this key, or null if it is not found.
  for (auto& row : layout_overrides(c, clinic))
    if (row["source_key"] == *key)
      return row;
  return nullptr;
}

// Reports whether a row was deleted, using changes() from the DELETE just run on this connection.
bool delete_layout_override(tulpor::db::Connection& c, const std::string& clinic,
                            const std::string& source_key) {
  auto s =
      c.prepare("DELETE FROM journal_layout_overrides WHERE clinic_id = ?1 AND source_key = ?2");
  s.bind(1, clinic).bind(2, source_key);
  s.step();
  return c.changes() > 0;
}

}  // namespace tulpor::api::journal
