/*
 * Turns a join's config.postgres_changes list into ChangeBinding values and decides, for each
 * change, whether a binding wants it. parse_bindings checks each item in turn and stops at the
 * first problem with only an error message, so a join gets either all of its bindings or none.
 * Filters go through parse_filter, and their columns are checked against the TableColumns map from
 * watched_table_columns when the binding names a table that has an entry there.
 */
#include "realtime/change_binding.h"

#include <algorithm>

#include "realtime/limits.h"

namespace tulpor::realtime {

namespace {

// ASCII-only upper-casing, so "insert" and "Insert" both become "INSERT"; all other bytes pass
// unchanged.
std::string upper(std::string s) {
  for (char& ch : s)
    ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
  return s;
}

// A text field that may be absent or null; nullopt when it is there and not text.
std::optional<std::string> optional_text(const nlohmann::json& item, const char* key, bool& bad) {
  const auto it = item.find(key);
  if (it == item.end() || it->is_null())
    return std::nullopt;
  if (!it->is_string()) {
    bad = true;
    return std::nullopt;
  }
  return it->get<std::string>();
}

}  // namespace

// A table for which watched_columns gives nothing gets no entry, and parse_bindings then skips the
// column check for it.
TableColumns watched_table_columns(db::Connection& c) {
  TableColumns out;
  for (const auto& t : db::kWatchedTables) {
    if (const auto columns = db::watched_columns(c, t.name)) {
      auto& names = out[std::string(t.name)];
      for (const auto& column : *columns)
        names.push_back(column.name);
    }
  }
  return out;
}

bool ChangeBinding::wants(const db::RowChange& change) const {
  if (!table.empty() && table != change.table)
    return false;
  // The change's kind name is compared as text with the upper-cased event, so "*" is the only
  // wildcard.
  if (event != "*" && event != db::change_kind_name(change.kind))
    return false;
  const auto& row = change.kind == db::ChangeKind::Delete ? change.old_record : change.record;
  return filter.matches(row);
}

BindingsParse parse_bindings(const nlohmann::json& list, const TableColumns& columns,
                             const std::function<std::int64_t()>& next_id) {
  BindingsParse out;
  std::vector<ChangeBinding> bindings;
  // A null list yields an engaged, empty vector rather than nullopt, so the join goes ahead with
  // no bindings.
  if (list.is_null()) {
    out.bindings = std::move(bindings);
    return out;
  }
  if (!list.is_array()) {
    out.error = "postgres_changes ro'yxat bo'lishi kerak";
    return out;
  }
  if (list.size() > kMaxBindingsPerChannel) {
    out.error =
        "postgres_changes juda ko'p (ko'pi bilan " + std::to_string(kMaxBindingsPerChannel) + ")";
    return out;
  }
  for (const auto& item : list) {
    if (!item.is_object()) {
      out.error = "postgres_changes bandi obyekt bo'lishi kerak";
      return out;
    }
    // All four fields are read before `bad` is tested, so any single non-text field refuses the
    // whole join.
    bool bad = false;
    const auto event = optional_text(item, "event", bad);
    const auto schema = optional_text(item, "schema", bad);
    const auto table = optional_text(item, "table", bad);
    const auto filter = optional_text(item, "filter", bad);
    if (bad) {
      out.error = "postgres_changes maydonlari matn bo'lishi kerak";
      return out;
    }
    ChangeBinding b;
    // An absent or null event becomes "" and fails the check below, so `event` is always engaged
    // where the reply is built; the same holds for `schema`, which must be "public".
    b.event = upper(event.value_or(""));
    if (b.event != "*" && b.event != "INSERT" && b.event != "UPDATE" && b.event != "DELETE") {
      out.error = "Noma'lum hodisa: " + event.value_or("");
      return out;
    }
    if (schema.value_or("") != "public") {
      out.error = "Noma'lum sxema: " + schema.value_or("");
      return out;
    }
    // An absent table and "*" both leave b.table empty.
    if (table && *table != "*") {
      if (!db::watched_table(*table)) {
        out.error = "Jadval kuzatilmaydi: " + *table;
        return out;
      }
      b.table = *table;
    }
    if (filter && !filter->empty()) {
      auto parsed = parse_filter(*filter);
      if (!parsed.filter) {
        out.error = "Filtr noto'g'ri (" + parsed.error + "): " + *filter;
        return out;
      }
      // A table that exists knows its columns; one that does not yet never fires anyway.
      if (const auto known = columns.find(b.table); !b.table.empty() && known != columns.end()) {
        for (const auto& c : parsed.filter->conditions) {
          if (std::find(known->second.begin(), known->second.end(), c.column) ==
              known->second.end()) {
            out.error = "Filtrdagi ustun topilmadi: " + c.column;
            return out;
          }
        }
      }
      b.filter = std::move(*parsed.filter);
    }
    // An id is taken only once the item has passed every check, but items before a later failing
    // one have already used up theirs.
    b.id = next_id();
    // The reply echoes the client's own text, so the event appears as sent rather than
    // upper-cased; table and filter are added only when the client sent them.
    b.reply = {{"id", b.id}, {"event", *event}, {"schema", *schema}};
    if (table)
      b.reply["table"] = *table;
    if (filter)
      b.reply["filter"] = *filter;
    bindings.push_back(std::move(b));
  }
  out.bindings = std::move(bindings);
  return out;
}

}  // namespace tulpor::realtime
