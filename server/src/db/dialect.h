#pragma once
// The few places where SQLite and PostgreSQL need different SQL, as functions of the engine. The
// record and store modules write one text of each query and call these for the pieces that
// differ; no route names an engine.
//
// What both engines already share, and so needs nothing here (docs/store-dialects.md):
// - '?N' placeholders; COALESCE, CASE, EXISTS, LIKE ... ESCAPE '\', || and substr;
// - upserts: INSERT ... ON CONFLICT (...) DO UPDATE SET col = <table>.col + 1 ... RETURNING
//   (the existing row's column named with its table: PostgreSQL calls a bare one ambiguous);
// - time stamps as ISO-8601 UTC text bound from the server's clock (compared as text);
// - flags as integers 0/1, and every selected truth value written CASE WHEN ... THEN 1 ELSE 0 END;
// - ORDER BY ... COLLATE NOCASE (PostgreSQL: the collation `nocase` of migration 0001);
// - `rowid` as the insertion order of the tables whose lists use it (an identity column there);
// - an optional text parameter tested as CAST(?N AS TEXT) IS NULL (PostgreSQL must know its type);
// - the clinic's calendar day, computed by the server (api/clinic/clinic_day.h) and bound.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"

namespace tulpor::db::dialect {

// `text` made literal for LIKE ... ESCAPE '\', wrapped in % on both sides (the same on both
// engines).
std::string like_contains(std::string_view text);

// A member of a JSON object kept as text: the member's value as text or number, NULL when the
// member is missing or null. `key` is a member name (any characters but '"').
std::string json_member(Engine engine, std::string_view document, std::string_view key);

// The 1-based position of `needle` in the text `haystack`, 0 when it is not there (exact
// characters, no pattern).
std::string position_of(Engine engine, std::string_view haystack, std::string_view needle);

// A FROM item that gives one row per element of the JSON array `array` (an expression or a
// parameter holding JSON text), named `alias`, with the element in the column `value` (a text on
// PostgreSQL: compare it as CAST(<alias>.value AS TEXT) where numbers are kept).
std::string json_array_values(Engine engine, std::string_view array, std::string_view alias);

// The patient search's trigram index (migrations 0011 and 0015). Every name part (a folded word
// of at least three characters, cut to its first characters) must be in `search_name`, or the
// phone part (empty, or at least three digits) in `phone_digits`.
struct PatientIndexLookup {
  // A condition on the table `patients` that every row the parts match satisfies, and that the
  // engine answers from the index; its parameters are numbered from `first_parameter`.
  std::string condition;
  std::vector<std::string> binds;  // the condition's parameters, in order
  // SQLite's planner does not know how many rows a trigram lookup gives: the caller counts them
  // first with `count_sql` (?1 the lookup, ?2 the bound of the count) and reads the clinic's rows
  // instead when they are too many. PostgreSQL's planner weighs the index itself: false.
  bool count_first = false;
  std::string count_sql;
  std::string count_lookup;  // ?1 of count_sql
  // How the clinic term of the query is written when the lookup is used.
  std::string clinic_term;
};
PatientIndexLookup patient_index_lookup(Engine engine, std::span<const std::string> name_parts,
                                        std::string_view phone_part, int first_parameter);

}  // namespace tulpor::db::dialect
