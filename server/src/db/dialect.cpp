#include "db/dialect.h"

#include <stdexcept>

namespace tulpor::db::dialect {

namespace {

std::string quoted(std::string_view text) {
  std::string out = "'";
  for (const char ch : text) {
    out += ch;
    if (ch == '\'')
      out += '\'';
  }
  return out + "'";
}

std::string parameter(int number) {
  return "?" + std::to_string(number);
}

// An FTS5 phrase of the text as typed, limited to one column.
std::string fts_phrase(std::string_view column, std::string_view text) {
  std::string out(column);
  out += " : \"";
  for (const char ch : text) {
    out += ch;
    if (ch == '"')
      out += '"';
  }
  return out + '"';
}

}  // namespace

std::string like_contains(std::string_view text) {
  std::string out = "%";
  for (const char ch : text) {
    if (ch == '%' || ch == '_' || ch == '\\')
      out += '\\';
    out += ch;
  }
  return out + "%";
}

std::string json_member(Engine engine, std::string_view document, std::string_view key) {
  if (key.find('"') != std::string_view::npos)
    throw std::invalid_argument("a JSON member name with '\"'");
  if (engine == Engine::Postgres)
    return "(CAST(" + std::string(document) + " AS jsonb) ->> " + quoted(key) + ")";
  return "json_extract(" + std::string(document) + ", " + quoted("$.\"" + std::string(key) + "\"") +
         ")";
}

std::string position_of(Engine engine, std::string_view haystack, std::string_view needle) {
  return std::string(engine == Engine::Postgres ? "strpos(" : "instr(") + std::string(haystack) +
         ", " + std::string(needle) + ")";
}

std::string json_array_values(Engine engine, std::string_view array, std::string_view alias) {
  if (engine == Engine::Postgres)
    return "jsonb_array_elements_text(CAST(" + std::string(array) + " AS jsonb)) AS " +
           std::string(alias) + " (value)";
  return "json_each(" + std::string(array) + ") AS " + std::string(alias);
}

PatientIndexLookup patient_index_lookup(Engine engine, std::span<const std::string> name_parts,
                                        std::string_view phone_part, int first_parameter) {
  PatientIndexLookup out;
  if (engine == Engine::Postgres) {
    // pg_trgm's GIN indexes answer LIKE '%part%' directly; the planner picks them, or the
    // clinic's rows, by its statistics.
    std::string names;
    int n = first_parameter;
    for (const auto& part : name_parts) {
      names += (names.empty() ? "" : " AND ") + std::string("search_name LIKE ") + parameter(n++) +
               " ESCAPE '\\'";
      out.binds.push_back(like_contains(part));
    }
    out.condition = "((" + names + ")";
    if (!phone_part.empty()) {
      out.condition += " OR phone_digits LIKE " + parameter(n++) + " ESCAPE '\\'";
      out.binds.push_back(like_contains(phone_part));
    }
    out.condition += ")";
    out.clinic_term = "clinic_id = ?1";
    return out;
  }
  // SQLite: the FTS5 table patient_search (trigram tokenizer) keyed by patient_search_keys.
  std::string match;
  for (const auto& part : name_parts)
    match += (match.empty() ? "" : " AND ") + fts_phrase("search_name", part);
  match = "(" + match + ")";
  if (!phone_part.empty())
    match += " OR " + fts_phrase("phone_digits", phone_part);
  out.condition =
      "id IN (SELECT k.patient_id FROM patient_search_keys k WHERE k.doc IN "
      "(SELECT rowid FROM patient_search WHERE patient_search MATCH " +
      parameter(first_parameter) + "))";
  out.binds.push_back(match);
  out.count_first = true;
  out.count_sql =
      "SELECT count(*) FROM (SELECT 1 FROM patient_search WHERE patient_search MATCH ?1 "
      "LIMIT ?2) AS hits";
  out.count_lookup = match;
  // "+clinic_id": SQLite then does not walk the clinic's name index (all its patients) testing
  // each against the hits; it starts from the hits and looks each up by its key.
  out.clinic_term = "+clinic_id = ?1";
  return out;
}

}  // namespace tulpor::db::dialect
