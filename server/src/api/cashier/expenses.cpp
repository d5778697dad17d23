// Expenses booked at the cash desk. The row keeps what the expense is; its amount is the
// ledger's (the `expenses` entry of its posting). Voiding books the posting's reversal in the
// shift open now and keeps the row for audit.
#include "api/cashier/cash_desk.h"
#include "api/cashier/handlers.h"
#include "api/clinic/clinic_day.h"
#include "api/middleware.h"
#include "api/money/author.h"
#include "api/money/fields.h"
#include "auth/crypto.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"
#include "ledger/ledger.h"

namespace tulpor::api::cashier {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// Both void_expense failure paths use this one 404: an id that is unknown, already voided or from
// another clinic, and a reversal that returns nothing.
ApiError expense_not_found() {
  return ApiError(404, "NOT_FOUND", "Rasxot topilmadi");
}

// Turns a SQL NULL into a JSON null instead of text, so optional columns such as description,
// shift_id and recorder_name come out as null.
json text_or_null(const tulpor::db::Statement& s, int col) {
  return s.column_is_null(col) ? json(nullptr) : json(s.column_text(col));
}

// An absent or empty parameter gives the fallback, and a value that parse_ymd rejects throws a
// validation error under the parameter's own name. A valid value is returned exactly as written.
// It has to keep the YYYY-MM-DD form because the SQL compares dates as strings.
std::string day_of_query(const RequestContext& ctx, const char* key, const std::string& fallback) {
  const auto text = ctx.query.get(key);
  if (!text || text->empty())
    return fallback;
  if (!parse_ymd(*text))
    throw ApiError::validation({{key, {"Sana YYYY-MM-DD ko'rinishida bo'lishi kerak"}}});
  return *text;
}

// The category as the list shows it; null when the row names none or it is gone.
json category_of(tulpor::db::Connection& c, const std::string& clinic, const json& id) {
  // A null or non-string id, including the null that text_or_null gives for an empty category
  // column, returns null without running a query.
  if (!id.is_string())
    return nullptr;
  auto s = c.prepare(
      "SELECT data FROM catalog_rows WHERE clinic_id = ?1 AND id = ?2 AND entity = "
      "'expense-categories'");
  s.bind(1, clinic).bind(2, id.get<std::string>());
  // A category that is deleted or belongs to another clinic returns null, so the listing never
  // fails over it.
  if (!s.step())
    return nullptr;
  // Parsing without exceptions turns malformed JSON into a discarded value rather than an object.
  // Every field then falls back to null and name_i18n stays empty.
  const json data = json::parse(s.column_text(0), nullptr, false);
  // Only string values pass; a number, an object or an absent key all give null.
  const auto field = [&](const char* key) {
    return data.is_object() && data.contains(key) && data[key].is_string() ? data[key]
                                                                           : json(nullptr);
  };
  // Only the string translations are copied, so a non-string entry is dropped instead of being
  // passed through.
  json names = json::object();
  if (data.is_object() && data.contains("name_i18n") && data["name_i18n"].is_object())
    for (const auto& [k, v] : data["name_i18n"].items())
      if (v.is_string())
        names[k] = v;
  return {{"id", id}, {"name_i18n", names}, {"color", field("color")}, {"icon", field("icon")}};
}

}  // namespace

// Lists one register's expenses that are not voided, with expense_date between from and to
// inclusive. Rows come newest first and are capped at 1000. The amount is read from the ledger,
// not from the row.
Response expenses(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string register_ = money::register_of_query(ctx.query.get("register"));
  const auto category = ctx.query.get("category");
  return db.read([&](tulpor::db::Connection& c) {
    const std::string today = clinic_today(c, clinic);
    // The default start is the first of the clinic's current month: the first eight characters of
    // today ("YYYY-MM-") followed by "01".
    const std::string from = day_of_query(ctx, "from", today.substr(0, 8) + "01");
    const std::string to = day_of_query(ctx, "to", today);
    // The subquery takes the posting's 'expenses' entry as the amount. A set void_posting_id hides
    // the row. CAST(?5 AS TEXT) IS NULL makes the category filter optional, so a null ?5 keeps
    // every category.
    auto s = c.prepare(
        "SELECT x.id, (SELECT e.amount_uzs FROM ledger_entries e WHERE e.posting_id = "
        "x.posting_id AND e.account = 'expenses'), x.description, x.expense_date, "
        "x.payment_method, x.source, x.register, x.shift_id, x.created_at, x.recorder_name, "
        "x.category_id FROM cash_expenses x WHERE x.clinic_id = ?1 AND x.register = ?2 AND "
        "x.expense_date >= ?3 AND x.expense_date <= ?4 AND x.void_posting_id IS NULL AND "
        "(CAST(?5 AS TEXT) IS NULL OR x.category_id = ?5) "
        "ORDER BY x.expense_date DESC, x.created_at DESC LIMIT 1000");
    s.bind(1, clinic).bind(2, register_).bind(3, from).bind(4, to);
    // An empty category parameter counts as no filter, just like an absent one.
    s.bind_optional(5, category && !category->empty() ? category : std::nullopt);
    json rows = json::array();
    while (s.step())
      rows.push_back({{"id", s.column_text(0)},
                      {"amount_uzs", s.column_int(1)},
                      {"description", text_or_null(s, 2)},
                      {"expense_date", s.column_text(3)},
                      {"payment_method", s.column_text(4)},
                      {"source", s.column_text(5)},
                      {"register", s.column_text(6)},
                      {"shift_id", text_or_null(s, 7)},
                      {"created_at", s.column_text(8)},
                      {"recorder_name", text_or_null(s, 9)},
                      {"category", text_or_null(s, 10)}});
    // A second pass replaces each stored category id with the catalog's object, or with null, once
    // the listing statement has stepped through all its rows.
    for (auto& row : rows)
      row["category"] = category_of(c, clinic, row["category"]);
    return Response::json(rows);
  });
}

// Reads and checks the body, then in one write transaction books a posting and inserts the
// cash_expenses row that points to it. It returns 201 with the row id, the posting id as
// transaction_id, and the amount.
Response create_expense(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  BodyFields body(ctx.body);
  // The amount is required and must be at least 1.
  const auto amount = money::amount(body, "amount_uzs", {.required = true, .min = 1});
  const auto category = body.text("category_id", {.max = text_limits::kCode});
  const auto description = body.text("description", {.max = text_limits::kNote, .lines = true});
  const auto supplier = body.text("supplier_id", {.max = text_limits::kCode});
  const auto method = money::choice(body, "payment_method", kPayMethods, false);
  const auto receipt_url = body.text("receipt_url", {.max = text_limits::kNote});
  const auto source = money::choice(body, "source", {"cash_drawer", "safe"}, false);
  const auto reg = money::choice(body, "register", {"reception", "inpatient"}, false);
  const auto date = body.text("expense_date", {.max = text_limits::kCode});
  // The date format error is recorded through body.fail so that it is reported together with the
  // other field errors at done().
  if (date && !parse_ymd(*date))
    body.fail("expense_date", "Sana YYYY-MM-DD ko'rinishida bo'lishi kerak");
  body.done();
  // A register named in the body takes precedence over the register query parameter.
  const std::string register_ = reg ? *reg : money::register_of_query(ctx.query.get("register"));
  // With no method or source given, the expense is a cash expense taken from the drawer.
  const std::string pay_method = method.value_or("cash");
  const std::string from = source.value_or("cash_drawer");

  const json result = db.write([&](tulpor::db::Connection& c) {
    // The future-date check is a string comparison, which is valid because both sides are
    // YYYY-MM-DD in the clinic's calendar.
    const std::string today = clinic_today(c, clinic);
    // The expense's day (the clinic's): today unless told, never ahead of it.
    if (date && *date > today)
      throw ApiError::validation({{"expense_date", {"Kelajakdagi sana bo'lishi mumkin emas"}}});
    tulpor::db::Transaction tx(c);
    // Unlike in the listing, an unknown category here is a validation error.
    if (category) {
      auto s = c.prepare(
          "SELECT 1 FROM catalog_rows WHERE clinic_id = ?1 AND id = ?2 AND entity = "
          "'expense-categories'");
      s.bind(1, clinic).bind(2, *category);
      if (!s.step())
        throw ApiError::validation({{"category_id", {"Kategoriya topilmadi"}}});
    }
    // An open shift is demanded only for cash taken from the drawer. Expenses paid from the safe
    // or by another method can be booked without one, and then shift_id is null.
    const auto shift = shifts::open_shift(c, clinic, register_);
    if (from == "cash_drawer" && pay_method == "cash" && !shift)
      throw no_open_shift();
    const auto author = money::author_of(c, who);
    // The row id is generated before the posting, so the posting's ref_id and the row's posting_id
    // can point at each other.
    const std::string id = tulpor::auth::new_uuid();
    // The two entries cancel out: +amount goes to expenses and -amount to the account that
    // paying_account picks from the source, the method and the register.
    const std::string posting = tulpor::ledger::post(
        c, {.clinic_id = clinic,
            .register_ = register_,
            .shift_id = shift ? std::optional(shift->id) : std::nullopt,
            .kind = std::string(tulpor::ledger::kExpense),
            .method = pay_method,
            .ref_type = "expense",
            .ref_id = id,
            .reason = description,
            .author_id = author.id,
            .author_name = author.name,
            .reverses_posting_id = std::nullopt,
            .entries = {{std::string(tulpor::ledger::kExpenses), *amount},
                        {paying_account(from, pay_method, register_), -*amount}}});
    // The row stores no amount; the listing and any later reversal take it from the posting.
    auto ins = c.prepare(
        "INSERT INTO cash_expenses (id, clinic_id, register, posting_id, shift_id, category_id, "
        "supplier_id, description, payment_method, source, expense_date, receipt_url, "
        "recorder_id, recorder_name, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
        "?10, ?11, ?12, ?13, ?14, ?15)");
    ins.bind(1, id).bind(2, clinic).bind(3, register_).bind(4, posting);
    ins.bind_optional(5, shift ? std::optional(shift->id) : std::nullopt);
    ins.bind_optional(6, category).bind_optional(7, supplier).bind_optional(8, description);
    // With no date given, the expense falls on the clinic's today.
    ins.bind(9, pay_method).bind(10, from).bind(11, date.value_or(today));
    ins.bind_optional(12, receipt_url).bind(13, author.id).bind(14, author.name);
    ins.bind(15, tulpor::ledger::now_iso());
    ins.step();
    tx.commit();
    return json{{"id", id}, {"transaction_id", posting}, {"amount_uzs", *amount}};
  });
  return Response::json(result, 201);
}

// Looks up an expense that is not yet voided, books the reversal of its posting in the register's
// open shift, and stamps the row with the void posting, the time and the user. The row itself is
// kept.
Response void_expense(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const std::string id = ctx.param("id");
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // The void_posting_id IS NULL condition makes a second void of the same expense a 404.
    auto s = c.prepare(
        "SELECT posting_id, register FROM cash_expenses WHERE clinic_id = ?1 AND id = ?2 AND "
        "void_posting_id IS NULL");
    s.bind(1, clinic).bind(2, id);
    if (!s.step())
      throw expense_not_found();
    const std::string posting = s.column_text(0);
    const std::string register_ = s.column_text(1);
    // The shift is looked up for the register the expense was booked on, not for a query
    // parameter.
    const auto shift = shifts::open_shift(c, clinic, register_);
    // Cash coming back to the drawer comes back to today's shift.
    auto touches_drawer =
        c.prepare("SELECT 1 FROM ledger_entries WHERE posting_id = ?1 AND account = ?2");
    // The posting has a drawer entry only when the expense was cash taken from the drawer. Only
    // then is an open shift required; otherwise the reversal may carry no shift.
    touches_drawer.bind(1, posting).bind(2, tulpor::ledger::drawer(register_));
    if (touches_drawer.step() && !shift)
      throw no_open_shift();
    const auto author = money::author_of(c, who);
    const auto undo = tulpor::ledger::reverse_in_shift(
        c, clinic, posting, std::string(tulpor::ledger::kExpenseVoid),
        shift ? std::optional(shift->id) : std::nullopt, std::string("Rasxot bekor qilindi"),
        author.id, author.name);
    // An empty result from reverse_in_shift gets the same 404 as an expense that does not exist.
    if (!undo)
      throw expense_not_found();
    // The row is updated inside the same transaction as the reversal, so both are committed
    // together at tx.commit().
    auto u = c.prepare(
        "UPDATE cash_expenses SET void_posting_id = ?3, voided_at = ?4, voided_by = ?5 WHERE "
        "clinic_id = ?1 AND id = ?2");
    u.bind(1, clinic).bind(2, id).bind(3, *undo).bind(4, tulpor::ledger::now_iso());
    u.bind(5, who.user_id);
    u.step();
    tx.commit();
  });
  return Response::json({{"ok", true}});
}

}  // namespace tulpor::api::cashier
