// Times the server's ICD-10 search (icd10::Classification::search, limit 15 as the workspace asks)
// over a fixed list of queries in Uzbek (Latin and Cyrillic), Russian, English and codes, against
// a plain indexed SQLite lookup on the same data in the same process: the codes in a table keyed by
// their folded code, the folded title words in a table with an index on the word, one prefix range
// of the first query word (or the code) read through the index, LIMIT 15. Prints JSON: p50 and p99
// in microseconds of each, over every query repeated `rounds` times.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "icd10/classification.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> kQueries = {
    // codes
    "E11", "e11.9", "I10", "J06", "K35", "A0", "Z", "M54.5",
    // Uzbek (Latin)
    "qandli diabet", "gipertoniya", "zotiljam", "bosh og'rig'i", "o'tkir", "yurak", "buyrak",
    "infeksiya",
    // Uzbek (Cyrillic)
    "қандли", "юрак", "ўткир",
    // Russian
    "диабет", "пневмония", "гипертензия", "острый бронхит", "инфекция", "боль", "перелом",
    // English
    "diabetes", "pneumonia", "hypertension", "acute bronchitis", "fracture", "pain",
    // short prefixes
    "bo", "ос", "ac"};

struct Db {
  sqlite3* db = nullptr;
  ~Db() { sqlite3_close(db); }
};
struct Stmt {
  sqlite3_stmt* s = nullptr;
  ~Stmt() { sqlite3_finalize(s); }
};

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string text = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(text);
  }
}

void prepare(sqlite3* db, const char* sql, Stmt& out) {
  if (sqlite3_prepare_v2(db, sql, -1, &out.s, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
}

// The first word of folded text (what the reference looks up), and whether it reads as a code.
std::string first_word(const std::string& folded) {
  std::string out;
  for (const char c : folded) {
    if (c == ' ' || c == ',')
      break;
    if (c != '.')
      out.push_back(c);
  }
  return out;
}

bool code_like(const std::string& key) {
  return !key.empty() && key[0] >= 'a' && key[0] <= 'z' &&
         (key.size() == 1 || (key[1] >= '0' && key[1] <= '9'));
}

// The end of the prefix range [key, upper) of text ordered bytewise.
std::string upper_of(std::string key) {
  while (!key.empty() && static_cast<unsigned char>(key.back()) == 0xFF)
    key.pop_back();
  if (!key.empty())
    key.back() = static_cast<char>(static_cast<unsigned char>(key.back()) + 1);
  return key;
}

std::pair<double, double> percentiles(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  const auto at = [&](double q) {
    return us[std::min(us.size() - 1,
                       static_cast<std::size_t>(q * static_cast<double>(us.size())))];
  };
  return {at(0.50), at(0.99)};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const auto& c = tulpor::icd10::classification();

  Db db;
  sqlite3_open(":memory:", &db.db);
  exec(db.db,
       "CREATE TABLE codes (id INTEGER PRIMARY KEY, code_key TEXT NOT NULL, code TEXT, chapter "
       "TEXT, title_uz TEXT, title_ru TEXT, title_en TEXT);"
       "CREATE INDEX codes_key ON codes (code_key);"
       "CREATE TABLE words (word TEXT NOT NULL, code_id INTEGER NOT NULL);");
  {
    exec(db.db, "BEGIN");
    Stmt code, word;
    prepare(db.db, "INSERT INTO codes VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", code);
    prepare(db.db, "INSERT INTO words VALUES (?1, ?2)", word);
    int id = 0;
    for (const auto& e : c.entries()) {
      ++id;
      const std::string key = first_word(tulpor::icd10::fold(e.code));
      sqlite3_reset(code.s);
      sqlite3_bind_int(code.s, 1, id);
      sqlite3_bind_text(code.s, 2, key.c_str(), -1, SQLITE_TRANSIENT);
      const std::string* cols[] = {&e.code, &e.chapter, &e.title_uz, &e.title_ru, &e.title_en};
      for (int i = 0; i < 5; ++i)
        sqlite3_bind_text(code.s, 3 + i, cols[i]->c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(code.s);
      for (const auto* title : {&e.title_uz, &e.title_ru, &e.title_en}) {
        std::string folded = tulpor::icd10::fold(*title), w;
        folded.push_back(' ');
        for (const char ch : folded) {
          if (ch == ' ' || ch == ',' || ch == '(' || ch == ')' || ch == ';') {
            if (!w.empty()) {
              sqlite3_reset(word.s);
              sqlite3_bind_text(word.s, 1, w.c_str(), -1, SQLITE_TRANSIENT);
              sqlite3_bind_int(word.s, 2, id);
              sqlite3_step(word.s);
            }
            w.clear();
          } else {
            w.push_back(ch);
          }
        }
      }
    }
    exec(db.db, "COMMIT");
    exec(db.db, "CREATE INDEX words_word ON words (word, code_id); ANALYZE;");
  }
  Stmt by_code, by_word;
  prepare(db.db,
          "SELECT code, title_uz, title_ru, title_en, chapter FROM codes "
          "WHERE code_key >= ?1 AND code_key < ?2 ORDER BY code_key LIMIT 15",
          by_code);
  prepare(db.db,
          "SELECT c.code, c.title_uz, c.title_ru, c.title_en, c.chapter FROM words w "
          "JOIN codes c ON c.id = w.code_id WHERE w.word >= ?1 AND w.word < ?2 LIMIT 15",
          by_word);

  std::vector<double> search_us, sql_us;
  std::size_t found = 0, rows = 0;
  for (int round = -1; round < rounds; ++round) {  // round -1 warms up, uncounted
    for (const auto& q : kQueries) {
      auto t0 = Clock::now();
      found += c.search(q, 15).size();
      auto t1 = Clock::now();
      if (round >= 0)
        search_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());

      t0 = Clock::now();
      const std::string key = first_word(tulpor::icd10::fold(q));
      const std::string upper = upper_of(key);
      sqlite3_stmt* s = code_like(key) ? by_code.s : by_word.s;
      sqlite3_reset(s);
      sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, upper.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(s) == SQLITE_ROW)
        ++rows;
      t1 = Clock::now();
      if (round >= 0)
        sql_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
  }
  const auto [search_p50, search_p99] = percentiles(search_us);
  const auto [sql_p50, sql_p99] = percentiles(sql_us);
  std::printf("%s\n", nlohmann::json{{"entries", c.entries().size()},
                                     {"queries", kQueries.size()},
                                     {"rounds", rounds},
                                     {"search_p50_us", search_p50},
                                     {"search_p99_us", search_p99},
                                     {"sql_p50_us", sql_p50},
                                     {"sql_p99_us", sql_p99},
                                     {"results", found},
                                     {"sql_rows", rows}}
                          .dump()
                          .c_str());
  return 0;
}
