/*
 * Serves the four journal-note routes: listing the notes on one feed row, and creating, editing
 * and deleting a note. ref_type is checked against kRefKinds, and the kind's table tells
 * require_ref where the referenced record must exist. Each write runs inside one Transaction: it
 * checks the target (the referenced record on create, the note itself through find_note on edit
 * and delete), changes journal_notes, writes an audit entry through log_note, and only then
 * commits. Every query is scoped by the caller's clinic_id, so a note or record of another clinic
 * reads as not found.
 */
#include "api/journal/notes.h"

#include <array>
#include <string_view>

#include "api/body_fields.h"
#include "api/middleware.h"
#include "api/money/roles.h"
#include "audit/audit.h"
#include "auth/crypto.h"
#include "auth/service.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::journal {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// Upper bound on the note text, shared by create and update so an edit accepts no longer text than
// a new note.
constexpr std::size_t kMaxNote = 2000;
constexpr const char* kNoteNotFound = "Izoh topilmadi";

// What a note may be written against: the kinds of the feed's rows and the table that holds
// each (a ledger row's ref_id is its posting).
struct RefKind {
  std::string_view ref_type;
  std::string_view table;
};
// The array size must equal the entry count. Many kinds share ledger_postings, so for those
// require_ref only checks that a posting with that id exists, not that the posting is of the named
// kind.
constexpr std::array<RefKind, 13> kRefKinds{{
    {"transaction", "transactions"},
    {"appointment", "appointments"},
    {"shift_opened", "shifts"},
    {"shift_closed", "shifts"},
    {"debt_payment", "ledger_postings"},
    {"deposit", "ledger_postings"},
    {"refund", "ledger_postings"},
    {"correction", "ledger_postings"},
    {"void", "ledger_postings"},
    {"encashment", "ledger_postings"},
    {"safe_deposit", "ledger_postings"},
    {"expense", "ledger_postings"},
    {"posting", "ledger_postings"},
}};

// Linear search over the fixed table; nullptr for an unknown ref_type, which every caller turns
// into a validation error.
const RefKind* ref_kind(std::string_view ref_type) {
  for (const auto& k : kRefKinds) {
    if (k.ref_type == ref_type)
      return &k;
  }
  return nullptr;
}

// The referenced record exists in the caller's clinic; else 404.
void require_ref(tulpor::db::Connection& c, const std::string& clinic, const RefKind& kind,
                 const std::string& ref_id) {
  // The table name cannot be a bound parameter, so it is spliced into the SQL. It only ever comes
  // from a kRefKinds entry, never from request text.
  auto s =
      c.prepare("SELECT 1 FROM " + std::string(kind.table) + " WHERE clinic_id = ?1 AND id = ?2");
  s.bind(1, clinic).bind(2, ref_id);
  if (!s.step())
    throw ApiError(404, "NOT_FOUND", "Yozuv topilmadi");
}

struct Note {
  std::string id, ref_type, ref_id, note, created_at, updated_at;
  json author_id, author_name;
};

// nullopt when the id is absent or belongs to another clinic; callers answer both cases with the
// same 404.
std::optional<Note> find_note(tulpor::db::Connection& c, const std::string& clinic,
                              const std::string& id) {
  auto s = c.prepare(
      "SELECT id, ref_type, ref_id, note, created_at, updated_at, author_id, author_name FROM "
      "journal_notes WHERE clinic_id = ?1 AND id = ?2");
  s.bind(1, clinic).bind(2, id);
  if (!s.step())
    return std::nullopt;
  // The author columns may be NULL, so they become JSON null rather than text.
  const auto cell = [&](int i) {
    return s.column_is_null(i) ? json(nullptr) : json(s.column_text(i));
  };
  return Note{s.column_text(0), s.column_text(1), s.column_text(2), s.column_text(3),
              s.column_text(4), s.column_text(5), cell(6),          cell(7)};
}

json note_json(const Note& n) {
  return {{"id", n.id},
          {"ref_type", n.ref_type},
          {"ref_id", n.ref_id},
          {"note", n.note},
          {"created_at", n.created_at},
          {"updated_at", n.updated_at},
          {"author", {{"id", n.author_id}, {"full_name", n.author_name}}}};
}

// The author changes a note, or an administrative role.
void require_author(const tulpor::auth::Principal& who, const Note& n) {
  // A null author_id is not a string and never matches a user, so only an administrative role may
  // change such a note.
  if (!(n.author_id.is_string() && n.author_id.get<std::string>() == who.user_id) &&
      !money::is_administrative(who.role))
    throw ApiError::forbidden("Izohni faqat uning muallifi yoki administrator o'zgartiradi");
}

void log_note(tulpor::db::Connection& c, const tulpor::auth::Principal& who, const char* action,
              const char* summary, const Note& n, json before, json after) {
  // The metadata carries ref_type and ref_id, so an audit entry can be traced back to the feed row
  // the note belongs to.
  tulpor::audit::record(c, {.clinic_id = *who.clinic_id,
                            .actor = tulpor::audit::actor_of(c, who),
                            .action = action,
                            .resource_type = "journal_note",
                            .resource_id = n.id,
                            .patient_id = std::nullopt,
                            .summary = summary,
                            .before = std::move(before),
                            .after = std::move(after),
                            .metadata = {{"ref_type", n.ref_type}, {"ref_id", n.ref_id}}});
}

}  // namespace

// Unknown ref types are rejected before any read. An unknown ref_id is not checked and simply
// yields an empty list.
Response list_notes(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string ref_type = ctx.param("refType");
  const std::string ref_id = ctx.param("refId");
  if (!ref_kind(ref_type))
    throw ApiError::validation({{"ref_type", {"Yozuv turi noto'g'ri"}}});
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    auto s = c.prepare(
        "SELECT id, ref_type, ref_id, note, created_at, updated_at, author_id, author_name FROM "
        "journal_notes WHERE clinic_id = ?1 AND ref_type = ?2 AND ref_id = ?3 "
        "ORDER BY created_at, id LIMIT 500");
    s.bind(1, clinic).bind(2, ref_type).bind(3, ref_id);
    // Oldest note first, at most 500 of them; the id breaks ties between notes created at the same
    // instant.
    json out = json::array();
    while (s.step()) {
      const auto cell = [&](int i) {
        return s.column_is_null(i) ? json(nullptr) : json(s.column_text(i));
      };
      out.push_back(
          note_json({s.column_text(0), s.column_text(1), s.column_text(2), s.column_text(3),
                     s.column_text(4), s.column_text(5), cell(6), cell(7)}));
    }
    return out;
  }));
}

Response create_note(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  BodyFields body(ctx.body);
  const auto ref_type = body.text("ref_type", {.required = true, .min = 1, .max = 40});
  const auto ref_id = body.text("ref_id", {.required = true, .min = 1, .max = 100});
  const auto text = body.text("note", {.required = true, .min = 1, .max = kMaxNote, .lines = true});
  if (ref_type && !ref_kind(*ref_type))
    body.fail("ref_type", "Yozuv turi noto'g'ri");
  body.done();
  // Built before the write so its id is still available for the response. created_at, updated_at
  // and author_name are filled inside the transaction.
  Note n{tulpor::auth::new_uuid(), *ref_type, *ref_id, *text, "", "", json(who.user_id), nullptr};
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // The record is checked inside the same transaction as the insert, so the check and the insert
    // see the same data.
    require_ref(c, *who.clinic_id, *ref_kind(*ref_type), *ref_id);
    const auto actor = tulpor::audit::actor_of(c, who);
    n.author_name = actor.name ? json(*actor.name) : json(nullptr);
    n.created_at = n.updated_at = tulpor::auth::iso_now();
    auto s = c.prepare(
        "INSERT INTO journal_notes (id, clinic_id, ref_type, ref_id, note, author_id, "
        "author_name, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)");
    s.bind(1, n.id).bind(2, *who.clinic_id).bind(3, n.ref_type).bind(4, n.ref_id);
    s.bind(5, n.note).bind(6, who.user_id);
    // author_name is stored as NULL when the actor has no name.
    s.bind_optional(7, actor.name);
    s.bind(8, n.created_at);
    s.step();
    log_note(c, who, "journal.note_created", "Jurnalga izoh yozildi", n, nullptr,
             {{"note", n.note}});
    tx.commit();
  });
  return Response::json({{"id", n.id}}, 201);
}

Response update_note(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string id = ctx.param("id");
  BodyFields body(ctx.body);
  const auto text = body.text("note", {.required = true, .min = 1, .max = kMaxNote, .lines = true});
  body.done();
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // Loaded inside the write transaction, so the author check and the update act on the same row.
    auto n = find_note(c, *who.clinic_id, id);
    if (!n)
      throw ApiError(404, "NOT_FOUND", kNoteNotFound);
    require_author(who, *n);
    // Captured before the text is overwritten, so the audit entry holds the old text.
    const json before = {{"note", n->note}};
    n->note = *text;
    n->updated_at = tulpor::auth::iso_now();
    auto s = c.prepare(
        "UPDATE journal_notes SET note = ?3, updated_at = ?4 WHERE clinic_id = ?1 AND id = ?2");
    s.bind(1, *who.clinic_id).bind(2, id).bind(3, n->note).bind(4, n->updated_at);
    s.step();
    log_note(c, who, "journal.note_updated", "Jurnal izohi tahrirlandi", *n, before,
             {{"note", n->note}});
    tx.commit();
  });
  return Response::json({{"id", id}});
}

Response delete_note(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string id = ctx.param("id");
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // Read before the delete, so the audit entry keeps the removed text and its ref.
    const auto n = find_note(c, *who.clinic_id, id);
    if (!n)
      throw ApiError(404, "NOT_FOUND", kNoteNotFound);
    require_author(who, *n);
    auto s = c.prepare("DELETE FROM journal_notes WHERE clinic_id = ?1 AND id = ?2");
    s.bind(1, *who.clinic_id).bind(2, id);
    s.step();
    log_note(c, who, "journal.note_deleted", "Jurnal izohi o'chirildi", *n, {{"note", n->note}},
             nullptr);
    tx.commit();
  });
  return Response::json({{"ok", true}});
}

}  // namespace tulpor::api::journal
