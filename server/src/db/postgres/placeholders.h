#pragma once
// The store's SQL uses SQLite's placeholders ('?' and '?NNN'); PostgreSQL numbers its own ($1,
// $2, …). translate_placeholders() rewrites one into the other outside string literals, quoted
// identifiers, dollar-quoted strings and comments: a plain '?' takes the number after the highest
// one used before it, as SQLite counts. (PostgreSQL's jsonb '?' operators cannot be written in
// this SQL.)

#include <string>
#include <string_view>

namespace tulpor::db::postgres {

struct TranslatedSql {
  std::string text;
  int parameters = 0;  // the highest parameter number
};

TranslatedSql translate_placeholders(std::string_view sql);

}  // namespace tulpor::db::postgres
