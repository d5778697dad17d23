/*
 * Rewrites SQLite-style placeholders ('?' and '?NNN') as PostgreSQL's '$N' while copying every
 * other byte through unchanged. Each branch of the loop finds the end of one token: a string
 * literal, a quoted identifier, a line or block comment, a dollar-quoted body, a placeholder, or a
 * single other character. copy_until then appends the token and moves the cursor, so quoted text
 * and comments are never scanned for '?'. The result also records the highest parameter number
 * used. An unterminated quote or comment runs to the end of the text instead of raising an error.
 */
#include "db/postgres/placeholders.h"

#include <cctype>
#include <stdexcept>

namespace tulpor::db::postgres {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Bytes 0x80 and above count as identifier characters, so a multi-byte UTF-8 letter just before
// '$' or 'E' is treated as part of a word.
bool is_ident(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The index just past the dollar-quote opening at `i` ("$$" or "$tag$"), or npos.
std::size_t dollar_tag_end(std::string_view sql, std::size_t i) {
  std::size_t j = i + 1;
  // Checking the first character after '$' keeps a parameter like "$1" from being read as the tag
  // of a dollar quote.
  if (j < sql.size() && is_digit(sql[j]))
    return std::string_view::npos;  // $1: a parameter, not a quote
  // Scans the tag characters: for "$fn$body$fn$" starting at i, j stops on the second '$' and the
  // function returns i + 4.
  while (j < sql.size() && is_ident(sql[j]) && sql[j] != '$')
    ++j;
  if (j < sql.size() && sql[j] == '$')
    return j + 1;
  return std::string_view::npos;
}

}  // namespace

TranslatedSql translate_placeholders(std::string_view sql) {
  TranslatedSql out;
  out.text.reserve(sql.size() + 8);
  std::size_t i = 0;
  const std::size_t n = sql.size();
  // Appends sql[i, end) and moves i to end; every branch except the placeholder branch advances
  // through this.
  auto copy_until = [&](std::size_t end) {
    out.text.append(sql.substr(i, end - i));
    i = end;
  };
  while (i < n) {
    const char c = sql[i];
    if (c == '\'') {
      // 'text' with '' inside; E'…' strings also take backslash escapes.
      const bool escapes =
          i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') && (i < 2 || !is_ident(sql[i - 2]));
      std::size_t j = i + 1;
      while (j < n) {
        if (escapes && sql[j] == '\\') {
          // Skips the escaped character as well, so \' does not close the string.
          j += 2;
          continue;
        }
        if (sql[j] == '\'') {
          // A doubled quote '' stands for one quote inside the literal and does not end it.
          if (j + 1 < n && sql[j + 1] == '\'') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // When the closing quote is found, it is copied with the body; otherwise the rest of the
      // text is copied.
      copy_until(j < n ? j + 1 : n);
    } else if (c == '"') {
      std::size_t j = i + 1;
      while (j < n) {
        if (sql[j] == '"') {
          if (j + 1 < n && sql[j + 1] == '"') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      copy_until(j < n ? j + 1 : n);
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      // The comment stops before the newline; the newline itself is copied by the last branch on
      // the next pass.
      const std::size_t end = sql.find('\n', i);
      copy_until(end == std::string_view::npos ? n : end);
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      // Block comments nest in PostgreSQL.
      int depth = 0;
      std::size_t j = i;
      while (j < n) {
        if (sql[j] == '/' && j + 1 < n && sql[j + 1] == '*') {
          ++depth;
          j += 2;
        } else if (sql[j] == '*' && j + 1 < n && sql[j + 1] == '/') {
          j += 2;
          if (--depth == 0)
            break;
        } else {
          ++j;
        }
      }
      copy_until(j < n ? j : n);
    } else if (c == '$' && (i == 0 || !is_ident(sql[i - 1]))) {
      const std::size_t tag_end = dollar_tag_end(sql, i);
      if (tag_end == std::string_view::npos) {
        // Not a dollar quote: only the '$' is copied, and scanning resumes at the next character.
        copy_until(i + 1);
        continue;
      }
      const std::string_view tag = sql.substr(i, tag_end - i);
      // The body ends at the next occurrence of the same tag; if there is none, the rest of the
      // text is copied.
      const std::size_t close = sql.find(tag, tag_end);
      copy_until(close == std::string_view::npos ? n : close + tag.size());
    } else if (c == '?') {
      std::size_t j = i + 1;
      while (j < n && is_digit(sql[j]))
        ++j;
      int number = 0;
      if (j > i + 1) {
        // Numbers longer than five digits are rejected before stoi, so stoi cannot overflow an
        // int; "?123456" throws.
        if (j - i - 1 > 5)
          throw std::invalid_argument("parameter number too large");
        number = std::stoi(std::string(sql.substr(i + 1, j - i - 1)));
        // "?0" is rejected; leading zeros are accepted, so "?007" becomes "$7".
        if (number < 1)
          throw std::invalid_argument("parameter number 0");
      } else {
        // A bare '?' takes one more than the highest number so far: in "?2, ?" it becomes "$3".
        number = out.parameters + 1;
      }
      if (number > out.parameters)
        out.parameters = number;
      out.text += '$';
      out.text += std::to_string(number);
      // The cursor jumps past the digits directly, because the text written differs from the
      // input.
      i = j;
    } else {
      copy_until(i + 1);
    }
  }
  return out;
}

}  // namespace tulpor::db::postgres
