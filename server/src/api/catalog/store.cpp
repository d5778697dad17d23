/*
 * Reads and writes a clinic's catalog rows and their history in the catalog_rows and
 * catalog_history tables. find_row and read_row turn a selected row into a StoredRow, and served
 * and snapshot_of turn that into the JSON the API returns. insert_row writes a new row, and
 * change_row first copies the current version into the history and then writes the next version.
 * Both read the row back afterwards, so callers get what the table actually holds. list_rows and
 * history_of page through the rows and through a row's history, and both use the same served
 * shape.
 */
#include "api/catalog/store.h"

#include <stdexcept>

#include "api/catalog/display_name.h"
#include "auth/crypto.h"
#include "auth/service.h"
#include "db/connection.h"
#include "db/dialect.h"

namespace tulpor::api::catalog {

namespace {

using nlohmann::json;
using tulpor::db::Statement;

// find_row and list_rows both select this column list. read_row reads the columns by position 0 to
// 11, so a column added here must be added at the same position there.
constexpr const char* kRowColumns =
    "id, clinic_id, entity, data, version, is_archived, archived_at, archive_reason, created_at, "
    "created_by, updated_at, updated_by";

std::optional<std::string> nullable_text(const Statement& s, int col) {
  if (s.column_is_null(col))
    return std::nullopt;
  return s.column_text(col);
}

json nullable_json(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

void bind_nullable(Statement& s, int index, const std::optional<std::string>& text) {
  if (text)
    s.bind(index, *text);
  else
    s.bind_null(index);
}

// Builds a StoredRow from a statement that selected kRowColumns. The data column is parsed as
// JSON, so malformed stored text throws from json::parse. Any non-zero is_archived counts as
// archived.
StoredRow read_row(const Statement& s) {
  StoredRow row;
  row.id = s.column_text(0);
  row.clinic_id = s.column_text(1);
  row.entity = s.column_text(2);
  row.fields = json::parse(s.column_text(3));
  row.version = s.column_int(4);
  row.is_archived = s.column_int(5) != 0;
  row.archived_at = nullable_text(s, 6);
  row.archive_reason = nullable_text(s, 7);
  row.created_at = s.column_text(8);
  row.created_by = nullable_text(s, 9);
  row.updated_at = s.column_text(10);
  row.updated_by = nullable_text(s, 11);
  return row;
}

// Only an integer sort_order counts. A missing, float or string value gives 0, so such rows sort
// together with the rows whose sort_order is 0.
std::int64_t sort_order_of(const json& fields) {
  const auto it = fields.find("sort_order");
  return it != fields.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// Returns the text stored in the history's change column, which change_row's UPDATE also compares
// with 'archive'. A value outside the enum falls back to "update".
const char* change_name(Change change) {
  switch (change) {
    case Change::Update:
      return "update";
    case Change::Archive:
      return "archive";
    case Change::Restore:
      return "restore";
  }
  return "update";
}

// The served row without the derived name: what the history keeps of a version.
json snapshot_of(const StoredRow& row) {
  // The fields are copied first and the row's own keys are written after them. A stored field that
  // shares a key with the row, such as "id" or "version", is therefore overwritten.
  json out = row.fields;
  out["id"] = row.id;
  out["clinic_id"] = row.clinic_id;
  out["version"] = row.version;
  out["is_archived"] = row.is_archived;
  out["created_at"] = row.created_at;
  out["created_by"] = nullable_json(row.created_by);
  out["updated_at"] = row.updated_at;
  out["updated_by"] = nullable_json(row.updated_by);
  out["archived_at"] = nullable_json(row.archived_at);
  out["archive_reason"] = nullable_json(row.archive_reason);
  return out;
}

// Only entities with name_on_read get "name", which display_name computes from the item itself. It
// replaces any "name" the item already had.
void add_name(const EntityRules& rules, json& item) {
  if (rules.name_on_read)
    item["name"] = display_name(rules, item);
}

}  // namespace

json served(const EntityRules& rules, const StoredRow& row) {
  // history_of rebuilds the same shape from a stored snapshot and then calls add_name, so a
  // current row and a history row are served alike.
  json out = snapshot_of(row);
  add_name(rules, out);
  return out;
}

// The lookup is scoped by clinic and entity as well as by id. An id that belongs to another clinic
// or entity gives nullopt, the same as no match.
std::optional<StoredRow> find_row(tulpor::db::Connection& c, const std::string& clinic_id,
                                  const std::string& entity, const std::string& id) {
  auto s = c.prepare(std::string("SELECT ") + kRowColumns +
                     " FROM catalog_rows WHERE clinic_id = ?1 AND entity = ?2 AND id = ?3");
  s.bind(1, clinic_id).bind(2, entity).bind(3, id);
  if (!s.step())
    return std::nullopt;
  return read_row(s);
}

StoredRow insert_row(tulpor::db::Connection& c, const EntityRules& rules,
                     const std::string& clinic_id, const std::string& entity, const json& fields,
                     const std::optional<std::string>& author) {
  const std::string id = tulpor::auth::new_uuid();
  const std::string now = tulpor::auth::iso_now();
  const std::string name = display_name(rules, fields);
  // ?8 and ?9 are bound once and fill both the created and the updated columns, so a new row has
  // updated_at equal to created_at. Version, is_archived and the archive columns are not listed,
  // so the table's defaults supply them.
  auto s = c.prepare(
      "INSERT INTO catalog_rows (id, clinic_id, entity, data, display_name, search_name, "
      "sort_order, created_at, created_by, updated_at, updated_by) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?8, ?9)");
  s.bind(1, id).bind(2, clinic_id).bind(3, entity).bind(4, fields.dump());
  s.bind(5, name).bind(6, fold_for_search(name)).bind(7, sort_order_of(fields)).bind(8, now);
  bind_nullable(s, 9, author);
  s.step();
  // The row is read back so the result carries the values the table supplied. A row that cannot be
  // found throws logic_error.
  auto made = find_row(c, clinic_id, entity, id);
  if (!made)
    throw std::logic_error("a catalog row just inserted is missing");
  return *made;
}

StoredRow change_row(tulpor::db::Connection& c, const EntityRules& rules, const StoredRow& before,
                     const json& fields, Change change, const std::optional<std::string>& reason,
                     const std::optional<std::string>& author) {
  const std::string now = tulpor::auth::iso_now();
  // The old version is written to the history before the update. Its snapshot comes from
  // snapshot_of and has no name, and it is stored with the change text, the reason, and the same
  // `now` and author that the update uses.
  auto kept = c.prepare(
      "INSERT INTO catalog_history (row_id, version, clinic_id, entity, snapshot, change, reason, "
      "replaced_at, replaced_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  kept.bind(1, before.id).bind(2, before.version).bind(3, before.clinic_id).bind(4, before.entity);
  kept.bind(5, snapshot_of(before).dump()).bind(6, change_name(change));
  bind_nullable(kept, 7, reason);
  kept.bind(8, now);
  bind_nullable(kept, 9, author);
  kept.step();

  // Archive gives an archived row and Restore an unarchived one. Update keeps whatever state the
  // row already had.
  const bool archived =
      change == Change::Archive || (change == Change::Update && before.is_archived);
  const std::string name = display_name(rules, fields);
  // When ?8 is 0, the three archive columns are cleared. When ?9 is 'archive', they take now, the
  // author and the reason. An Update of a row that is already archived keeps them. The condition
  // version = ?13 makes the update match only if the row still has the version that `before` was
  // read at.
  auto s = c.prepare(
      "UPDATE catalog_rows SET data = ?4, display_name = ?5, search_name = ?6, sort_order = ?7, "
      "version = version + 1, is_archived = ?8, "
      "archived_at = CASE WHEN CAST(?8 AS BIGINT) = 0 THEN NULL WHEN ?9 = 'archive' THEN ?10 ELSE "
      "archived_at END, "
      "archived_by = CASE WHEN CAST(?8 AS BIGINT) = 0 THEN NULL WHEN ?9 = 'archive' THEN ?11 ELSE "
      "archived_by END, "
      "archive_reason = CASE WHEN CAST(?8 AS BIGINT) = 0 THEN NULL WHEN ?9 = 'archive' THEN ?12 "
      "ELSE archive_reason END, "
      "updated_at = ?10, updated_by = ?11 "
      "WHERE clinic_id = ?1 AND entity = ?2 AND id = ?3 AND version = ?13");
  s.bind(1, before.clinic_id).bind(2, before.entity).bind(3, before.id).bind(4, fields.dump());
  s.bind(5, name).bind(6, fold_for_search(name)).bind(7, sort_order_of(fields));
  s.bind(8, std::int64_t{archived ? 1 : 0}).bind(9, change_name(change)).bind(10, now);
  bind_nullable(s, 11, author);
  bind_nullable(s, 12, reason);
  s.bind(13, before.version);
  s.step();
  // Zero matched rows means the row or its version changed after `before` was read. The function
  // throws rather than overwrite that newer version.
  if (c.changes() != 1)
    throw std::logic_error("a catalog row changed under its own transaction");
  auto after = find_row(c, before.clinic_id, before.entity, before.id);
  if (!after)
    throw std::logic_error("a catalog row just changed is missing");
  return *after;
}

json list_rows(tulpor::db::Connection& c, const EntityRules& rules, const std::string& clinic_id,
               const std::string& entity, const ListQuery& query) {
  // The count and the page query share this filter, so total counts exactly the rows the pages are
  // drawn from. ?3 = 1 includes archived rows. An empty ?4 turns the search off; otherwise ?4 must
  // occur in search_name, which the writes fill with fold_for_search of the display name. A null
  // ?7 turns the category filter off.
  const std::string where =
      " FROM catalog_rows WHERE clinic_id = ?1 AND entity = ?2 AND (?3 = 1 OR is_archived = 0) "
      "AND (?4 = '' OR " +
      tulpor::db::dialect::position_of(c.engine(), "search_name", "?4") +
      " > 0) AND (CAST(?7 AS TEXT) IS NULL OR " +
      tulpor::db::dialect::json_member(c.engine(), "data", "category_id") + " = ?7)";
  // Binds only the parameters of `where`. ?5 and ?6 are bound on the page query alone, because the
  // count has no LIMIT.
  const auto bind = [&](Statement& s) {
    s.bind(1, clinic_id).bind(2, entity).bind(3, std::int64_t{query.include_archived ? 1 : 0});
    s.bind(4, query.search);
    bind_nullable(s, 7, query.category_id);
  };
  auto count = c.prepare("SELECT count(*)" + where);
  bind(count);
  count.step();
  const std::int64_t total = count.column_int(0);

  // Unarchived rows come first, then rows by sort_order, then by name ignoring case. Id comes last
  // so that rows equal on everything else keep one order across pages.
  auto rows = c.prepare(std::string("SELECT ") + kRowColumns + where +
                        " ORDER BY is_archived, sort_order, display_name COLLATE NOCASE, id "
                        "LIMIT ?5 OFFSET ?6");
  bind(rows);
  // Pages start at 1. For example, page 3 with page_size 50 gives an offset of 100 rows.
  rows.bind(5, query.page_size).bind(6, (query.page - 1) * query.page_size);
  json items = json::array();
  while (rows.step())
    items.push_back(served(rules, read_row(rows)));
  return {{"items", std::move(items)}, {"total", total}};
}

json history_of(tulpor::db::Connection& c, const EntityRules& rules, const std::string& clinic_id,
                const std::string& row_id, std::int64_t page, std::int64_t page_size) {
  // Versions are sorted descending, so the most recently replaced version comes first, and paging
  // works as in list_rows.
  auto s = c.prepare(
      "SELECT version, snapshot, change, reason, replaced_at, replaced_by FROM catalog_history "
      "WHERE clinic_id = ?1 AND row_id = ?2 ORDER BY version DESC LIMIT ?3 OFFSET ?4");
  s.bind(1, clinic_id).bind(2, row_id).bind(3, page_size).bind(4, (page - 1) * page_size);
  json out = json::array();
  while (s.step()) {
    // The name is derived again with the current rules, so an old version shows what display_name
    // now makes of its old fields.
    json row = json::parse(s.column_text(1));
    add_name(rules, row);
    out.push_back({{"version", s.column_int(0)},
                   {"row", std::move(row)},
                   {"change", s.column_text(2)},
                   {"reason", nullable_json(nullable_text(s, 3))},
                   {"replaced_at", s.column_text(4)},
                   {"replaced_by", nullable_json(nullable_text(s, 5))}});
  }
  return out;
}

}  // namespace tulpor::api::catalog
