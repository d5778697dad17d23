// Diagnosis templates of the clinic: a name, a diagnosis and the four SOAP texts, ordered by how
// often they were used. Any doctor of the clinic reads and uses them; the author (or a holder of
// doctor_view.any_doctor) changes or removes one.
#include "api/body_fields.h"
#include "api/doctor/access.h"
#include "api/doctor/handlers.h"
#include "api/middleware.h"
#include "auth/crypto.h"
#include "auth/service.h"
#include "db/database.h"
#include "http/error.h"
#include "icd10/classification.h"

namespace tulpor::api::doctor {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// The most templates list_templates returns.
constexpr std::int64_t kMaxTemplates = 200;
// A template's text columns in binding order: index 0 is the single-line diagnosis text, and the
// other four are the multi-line SOAP parts.
constexpr const char* kTexts[] = {"diagnosis_text", "soap_subjective", "soap_objective",
                                  "soap_assessment", "soap_plan"};

// A validated template body. texts[i] belongs to kTexts[i], and a nullopt code or text is written
// as NULL.
struct TemplateInput {
  std::string name;
  std::optional<std::string> code;
  std::optional<std::string> texts[5];
};

// Reads and checks the body for both create and update, so an update has to send every field
// again.
TemplateInput parse_template(const json& body) {
  BodyFields f(body);
  TemplateInput in;
  // name is required, from 2 characters up to kTitle.
  if (auto v = f.text("name", {.required = true, .min = 2, .max = text_limits::kTitle}))
    in.name = *v;
  // A diagnosis code must be found in the ICD-10 classification, and the entry's own code is
  // stored rather than the text sent, so the stored spelling is always the classification's.
  if (auto code = f.text("diagnosis_code", {.max = 16})) {
    if (const auto* entry = tulpor::icd10::classification().find(*code))
      in.code = entry->code;
    else
      f.fail("diagnosis_code", "Bunday tashxis kodi topilmadi");
  }
  // diagnosis_text stays on one line up to kNote, while the SOAP texts may span several lines up
  // to kLongText.
  in.texts[0] = f.text(kTexts[0], {.max = text_limits::kNote});
  for (int i = 1; i < 5; ++i)
    in.texts[i] = f.text(kTexts[i], {.max = text_limits::kLongText, .lines = true});
  f.done();
  return in;
}

// The 404 shared by author_of and use_template.
ApiError template_not_found() {
  return ApiError(404, "NOT_FOUND", "Shablon topilmadi");
}

// The author of the clinic's template; 404 when there is none.
std::string author_of(tulpor::db::Connection& c, const std::string& clinic, const std::string& id) {
  // COALESCE gives a template without an author an empty id, which is what require_own then
  // receives.
  auto s = c.prepare(
      "SELECT COALESCE(created_by, '') FROM diagnosis_templates WHERE clinic_id = ?1 AND id = ?2");
  s.bind(1, clinic).bind(2, id);
  if (!s.step())
    throw template_not_found();
  return s.column_text(0);
}

}  // namespace

// Returns at most kMaxTemplates templates of the caller's clinic, most used first, then by name
// and id so that equal counts keep a stable order.
Response list_templates(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    auto s = c.prepare(
        "SELECT t.id, t.name, t.diagnosis_code, t.diagnosis_text, t.soap_subjective, "
        "t.soap_objective, t.soap_assessment, t.soap_plan, t.usage_count, "
        "COALESCE(t.created_by, ''), COALESCE(u.full_name, '') FROM diagnosis_templates t "
        "LEFT JOIN users u ON u.id = t.created_by WHERE t.clinic_id = ?1 "
        "ORDER BY t.usage_count DESC, t.name, t.id LIMIT ?2");
    s.bind(1, clinic).bind(2, kMaxTemplates);
    json out = json::array();
    while (s.step()) {
      json row = {{"id", s.column_text(0)}, {"name", s.column_text(1)}};
      const char* keys[] = {"diagnosis_code", "diagnosis_text",  "soap_subjective",
                            "soap_objective", "soap_assessment", "soap_plan"};
      // Columns 2 to 7 map in order onto keys, and a NULL becomes JSON null.
      for (int i = 0; i < 6; ++i)
        row[keys[i]] = s.column_is_null(2 + i) ? json(nullptr) : json(s.column_text(2 + i));
      row["usage_count"] = s.column_int(8);
      row["created_by"] = person(s.column_text(9), s.column_text(10));
      out.push_back(std::move(row));
    }
    return out;
  }));
}

// usage_count starts at 0, and created_at and updated_at get one timestamp through the repeated
// ?11.
Response create_template(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const TemplateInput in = parse_template(ctx.body);
  const std::string id = tulpor::auth::new_uuid();
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const std::string now = tulpor::auth::iso_now();
    auto s = c.prepare(
        "INSERT INTO diagnosis_templates (id, clinic_id, name, diagnosis_code, diagnosis_text, "
        "soap_subjective, soap_objective, soap_assessment, soap_plan, usage_count, created_by, "
        "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, ?10, ?11, ?11)");
    // bind_optional writes a missing code or text as NULL.
    s.bind(1, id).bind(2, *who.clinic_id).bind(3, in.name).bind_optional(4, in.code);
    for (int i = 0; i < 5; ++i)
      s.bind_optional(5 + i, in.texts[i]);
    s.bind(10, who.user_id).bind(11, now);
    s.step();
    tx.commit();
  });
  return Response::json({{"id", id}});
}

// The author check runs inside the same transaction as the update, so an unknown id is a 404 and
// nothing is written when require_own refuses.
Response update_template(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string& id = ctx.param("id");
  const TemplateInput in = parse_template(ctx.body);
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    require_own(ctx, author_of(c, *who.clinic_id, id));
    // Every edited field is overwritten from the parsed body, while usage_count, created_by and
    // created_at stay as they were.
    auto s = c.prepare(
        "UPDATE diagnosis_templates SET name = ?3, diagnosis_code = ?4, diagnosis_text = ?5, "
        "soap_subjective = ?6, soap_objective = ?7, soap_assessment = ?8, soap_plan = ?9, "
        "updated_at = ?10 WHERE clinic_id = ?1 AND id = ?2");
    s.bind(1, *who.clinic_id).bind(2, id).bind(3, in.name).bind_optional(4, in.code);
    for (int i = 0; i < 5; ++i)
      s.bind_optional(5 + i, in.texts[i]);
    s.bind(10, tulpor::auth::iso_now());
    s.step();
    tx.commit();
  });
  return Response::json({{"id", id}});
}

// Uses the same author check as update_template before the row is removed.
Response delete_template(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string& id = ctx.param("id");
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    require_own(ctx, author_of(c, *who.clinic_id, id));
    auto s = c.prepare("DELETE FROM diagnosis_templates WHERE clinic_id = ?1 AND id = ?2");
    s.bind(1, *who.clinic_id).bind(2, id);
    s.step();
    tx.commit();
  });
  return Response::json({{"ok", true}});
}

// Adds one to usage_count, the ordering key of list_templates. The number of changed rows tells
// whether the template exists in the caller's clinic.
Response use_template(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string& id = ctx.param("id");
  const bool found = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    auto s = c.prepare(
        "UPDATE diagnosis_templates SET usage_count = diagnosis_templates.usage_count + 1 "
        "WHERE clinic_id = ?1 AND id = ?2");
    s.bind(1, clinic).bind(2, id);
    s.step();
    const bool counted = c.changes() == 1;
    tx.commit();
    return counted;
  });
  // The 404 is raised after the transaction has committed and outside db.write; no row was changed
  // in that case.
  if (!found)
    throw template_not_found();
  return Response::json({{"ok", true}});
}

}  // namespace tulpor::api::doctor
