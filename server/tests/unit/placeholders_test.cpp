#include "db/postgres/placeholders.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using tulpor::db::postgres::translate_placeholders;

namespace {

struct Case {
  const char* sql;
  const char* expected;
  int parameters;
};

TEST(Placeholders, NumberedOutsideQuotesAndComments) {
  const Case cases[] = {
      {"SELECT ?", "SELECT $1", 1},
      {"INSERT INTO t (a, b, c) VALUES (?, ?, ?)", "INSERT INTO t (a, b, c) VALUES ($1, $2, $3)",
       3},
      // Numbered as SQLite numbers them: a plain ? follows the highest number so far.
      {"WHERE a = ?2 AND b = ?1 AND c = ?", "WHERE a = $2 AND b = $1 AND c = $3", 3},
      {"WHERE a = ?1 OR b = ?1", "WHERE a = $1 OR b = $1", 1},
      {"WHERE a = ?12", "WHERE a = $12", 12},
      // Quotes, doubled quotes, identifiers, comments and dollar quotes keep their ?.
      {"SELECT 'a ? b', ?", "SELECT 'a ? b', $1", 1},
      {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1", 1},
      {"SELECT E'\\' ?', ?", "SELECT E'\\' ?', $1", 1},
      {"SELECT \"odd ? name\" FROM t WHERE x = ?", "SELECT \"odd ? name\" FROM t WHERE x = $1", 1},
      {"SELECT ? -- why ?\n, ?", "SELECT $1 -- why ?\n, $2", 2},
      {"SELECT /* a ? /* nested ? */ still ? */ ?", "SELECT /* a ? /* nested ? */ still ? */ $1",
       1},
      {"SELECT $$ ? $$, $tag$ it's ? $tag$, ?", "SELECT $$ ? $$, $tag$ it's ? $tag$, $1", 1},
      // Casts and operators around a placeholder are left alone.
      {"SELECT CAST(? AS TEXT), ?::bigint, a||?", "SELECT CAST($1 AS TEXT), $2::bigint, a||$3", 3},
      // An unterminated quote swallows the rest, as the server would read it.
      {"SELECT 'open ?", "SELECT 'open ?", 0},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    const auto out = translate_placeholders(c.sql);
    EXPECT_EQ(out.text, c.expected) << c.sql;
    EXPECT_EQ(out.parameters, c.parameters) << c.sql;
  }
}

TEST(Placeholders, RefusesParameterZeroAndHugeNumbers) {
  EXPECT_THROW(translate_placeholders("SELECT ?0"), std::invalid_argument);
  EXPECT_THROW(translate_placeholders("SELECT ?123456789"), std::invalid_argument);
}

}  // namespace
