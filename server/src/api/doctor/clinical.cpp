// A patient's vital signs and consultation notes.
//
// Vital-sign records are append-only (a trigger refuses UPDATE). Consultation notes: a patient
// and doctor have at most one open draft (a partial unique index), which every draft save updates
// in place through one upsert, so draft saves racing each other still make one draft. Signing
// turns that draft final in the same transaction; a final note never changes (a trigger refuses
// it), and a later save starts a new draft.
#include <charconv>
#include <cmath>

#include "api/body_fields.h"
#include "api/doctor/access.h"
#include "api/doctor/handlers.h"
#include "api/doctor/vital_rules.h"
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

// Caps each list the clinical view returns, so no more than the 100 newest vitals or notes are
// sent.
constexpr std::int64_t kListLimit = 100;
// The order carries meaning: index i names measures[i], result column 2 + i in read_vitals and
// parameter 6 + i in the insert, so a reorder must move all of them together.
constexpr const char* kMeasures[] = {"temperature_c",  "pulse_bpm",        "systolic_mmhg",
                                     "diastolic_mmhg", "respiration_rate", "oxygen_saturation",
                                     "weight_kg",      "height_cm"};
constexpr const char* kSoapFields[] = {"soap_subjective", "soap_objective", "soap_assessment",
                                       "soap_plan"};

// Produces the shortest decimal text that reads back as the same double, e.g. 36.6 gives "36.6".
// The insert casts it back to DOUBLE PRECISION, so the stored value equals the parsed one.
std::string number_text(double value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

// SQL NULL becomes JSON null, so a client can tell a missing measure from a zero.
json optional_number(const tulpor::db::Statement& s, int column) {
  if (s.column_is_null(column))
    return nullptr;
  return s.column_double(column);
}

json optional_text(const tulpor::db::Statement& s, int column) {
  if (s.column_is_null(column))
    return nullptr;
  return s.column_text(column);
}

json read_vitals(tulpor::db::Connection& c, const std::string& clinic, const std::string& patient) {
  auto s = c.prepare(
      "SELECT v.id, v.recorded_at, v.temperature_c, v.pulse_bpm, v.systolic_mmhg, "
      "v.diastolic_mmhg, v.respiration_rate, v.oxygen_saturation, v.weight_kg, v.height_cm, "
      "v.notes, COALESCE(v.recorded_by, ''), COALESCE(u.full_name, '') FROM vital_signs v "
      "LEFT JOIN users u ON u.id = v.recorded_by WHERE v.clinic_id = ?1 AND v.patient_id = ?2 "
      "ORDER BY v.recorded_at DESC, v.id DESC LIMIT ?3");
  // Newest first. The id breaks ties between records with the same recorded_at, so the order is
  // the same on every read.
  s.bind(1, clinic).bind(2, patient).bind(3, kListLimit);
  json out = json::array();
  while (s.step()) {
    json row = {{"id", s.column_text(0)}, {"recorded_at", s.column_text(1)}};
    for (int i = 0; i < 8; ++i)
      row[kMeasures[i]] = optional_number(s, 2 + i);
    row["notes"] = optional_text(s, 10);
    // recorded_by is COALESCEd to '', so a record with no recorder comes back with recorded_by
    // null through person.
    row["recorded_by"] = person(s.column_text(11), s.column_text(12));
    out.push_back(std::move(row));
  }
  return out;
}

json read_notes(tulpor::db::Connection& c, const std::string& clinic, const std::string& patient,
                const std::string& caller) {
  // Every signed note of the patient, and the caller's own drafts (another doctor's unsigned
  // draft is theirs alone).
  auto s = c.prepare(
      "SELECT n.id, n.patient_id, n.appointment_id, n.soap_subjective, n.soap_objective, "
      "n.soap_assessment, n.soap_plan, n.diagnosis_code, n.diagnosis_text, n.is_final, "
      "n.signed_at, n.created_at, n.updated_at, n.doctor_id, COALESCE(u.full_name, '') "
      "FROM consultation_notes n LEFT JOIN users u ON u.id = n.doctor_id "
      "WHERE n.clinic_id = ?1 AND n.patient_id = ?2 AND (n.is_final = 1 OR n.doctor_id = ?3) "
      "ORDER BY n.created_at DESC, n.id DESC LIMIT ?4");
  // ?3 is the caller, so different doctors see different drafts of the same patient, while signed
  // notes are shared.
  s.bind(1, clinic).bind(2, patient).bind(3, caller).bind(4, kListLimit);
  json out = json::array();
  while (s.step()) {
    json row = {{"id", s.column_text(0)},
                {"patient_id", s.column_text(1)},
                {"appointment_id", optional_text(s, 2)}};
    for (int i = 0; i < 4; ++i)
      row[kSoapFields[i]] = optional_text(s, 3 + i);
    row["diagnosis_code"] = optional_text(s, 7);
    row["diagnosis_text"] = optional_text(s, 8);
    row["is_final"] = s.column_int(9) != 0;
    row["signed_at"] = optional_text(s, 10);
    row["created_at"] = s.column_text(11);
    row["updated_at"] = s.column_text(12);
    row["author"] = person(s.column_text(13), s.column_text(14));
    out.push_back(std::move(row));
  }
  return out;
}

// The appointment must be the patient's, in the clinic (422 otherwise).
void check_appointment(tulpor::db::Connection& c, const std::string& clinic,
                       const std::string& patient, const std::optional<std::string>& appointment) {
  if (!appointment)
    return;
  // Both clinic and patient are in the filter, so an appointment of another patient in the same
  // clinic is refused like one that does not exist.
  auto s =
      c.prepare("SELECT 1 FROM appointments WHERE clinic_id = ?1 AND patient_id = ?2 AND id = ?3");
  s.bind(1, clinic).bind(2, patient).bind(3, *appointment);
  if (!s.step())
    throw ApiError::validation({{"appointment_id", {"Bemorning bunday qabuli topilmadi"}}});
}

// The parsed request for one vital-sign record. measures[i] holds the value for kMeasures[i], or
// nullopt when the body left it out.
struct VitalsInput {
  std::string patient_id;
  std::optional<std::string> appointment_id;
  std::optional<double> measures[8];
  std::optional<std::string> notes;
};

VitalsInput parse_vitals(const json& body) {
  BodyFields f(body);
  VitalsInput in;
  if (auto v = f.text("patient_id", {.required = true, .max = text_limits::kCode}))
    in.patient_id = *v;
  in.appointment_id = f.text("appointment_id", {.max = text_limits::kCode});
  // Set only by a measure that passed every check, so a body whose measures all failed still
  // counts as having none.
  bool any = false;
  for (int i = 0; i < 8; ++i) {
    const auto value = f.value(kMeasures[i]);
    if (!value)
      continue;
    // Each failure is recorded and the loop moves on, so every bad measure gets its own failure,
    // not just the first.
    if (!value->is_number()) {
      f.fail(kMeasures[i], "Son bo'lishi kerak");
      continue;
    }
    const double number = value->get<double>();
    // A measure without an accepted range takes any finite number. With a range, both ends are
    // included, so a value equal to min or max passes.
    const auto range = accepted_range(kMeasures[i]);
    if (!std::isfinite(number) || (range && (number < range->min || number > range->max))) {
      f.fail(kMeasures[i], "Qiymat qabul qilinadigan oraliqdan tashqarida");
      continue;
    }
    in.measures[i] = number;
    any = true;
  }
  in.notes = f.text("notes", {.max = text_limits::kNote, .lines = true});
  // At least one measure or a note is needed. The message goes on temperature_c, the first of
  // kMeasures, and is skipped when patient_id already failed.
  if (!any && !in.notes && !f.failed("patient_id"))
    f.fail("temperature_c", "Kamida bitta vital ko‘rsatkich kiriting");
  f.done();
  return in;
}

struct NoteInput {
  std::string patient_id;
  std::optional<std::string> appointment_id;
  std::optional<std::string> soap[4];
  std::optional<std::string> diagnosis_code;
  std::optional<std::string> diagnosis_text;
  bool sign = false;
};

NoteInput parse_note(const json& body) {
  BodyFields f(body);
  NoteInput in;
  if (auto v = f.text("patient_id", {.required = true, .max = text_limits::kCode}))
    in.patient_id = *v;
  in.appointment_id = f.text("appointment_id", {.max = text_limits::kCode});
  for (int i = 0; i < 4; ++i)
    in.soap[i] = f.text(kSoapFields[i], {.max = text_limits::kLongText, .lines = true});
  if (auto code = f.text("diagnosis_code", {.max = 16})) {
    // What is stored is the classification's own entry->code, not the text from the body, so every
    // saved code is one the classification found.
    if (const auto* entry = tulpor::icd10::classification().find(*code))
      in.diagnosis_code = entry->code;
    else
      f.fail("diagnosis_code", "Bunday tashxis kodi topilmadi");
  }
  in.diagnosis_text = f.text("diagnosis_text", {.max = text_limits::kNote});
  in.sign = f.boolean("sign").value_or(false);
  // Signing needs a diagnosis code. When the code itself was refused, that failure already covers
  // it and no second message is added.
  if (in.sign && !in.diagnosis_code && !f.failed("diagnosis_code"))
    f.fail("diagnosis_code", "Imzolash uchun tashxis kodini tanlang");
  f.done();
  return in;
}

}  // namespace

Response clinical(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string& patient = ctx.param("id");
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    // Checked first, so an unknown patient, or one of another clinic, answers 404 instead of two
    // empty lists.
    require_patient(c, *who.clinic_id, patient);
    return json{{"vitals", read_vitals(c, *who.clinic_id, patient)},
                {"notes", read_notes(c, *who.clinic_id, patient, who.user_id)}};
  }));
}

Response record_vitals(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const VitalsInput in = parse_vitals(ctx.body);
  // Made before the write so it can be returned after the transaction commits.
  const std::string id = tulpor::auth::new_uuid();
  db.write([&](tulpor::db::Connection& c) {
    // The patient and appointment checks run in the same transaction as the insert, and either one
    // throws before the insert runs.
    tulpor::db::Transaction tx(c);
    require_patient(c, *who.clinic_id, in.patient_id);
    check_appointment(c, *who.clinic_id, in.patient_id, in.appointment_id);
    auto s = c.prepare(
        "INSERT INTO vital_signs (id, clinic_id, patient_id, appointment_id, recorded_by, "
        "temperature_c, pulse_bpm, systolic_mmhg, diastolic_mmhg, respiration_rate, "
        "oxygen_saturation, weight_kg, height_cm, notes, recorded_at) VALUES (?1, ?2, ?3, ?4, ?5, "
        "CAST(?6 AS DOUBLE PRECISION), CAST(?7 AS DOUBLE PRECISION), "
        "CAST(?8 AS DOUBLE PRECISION), CAST(?9 AS DOUBLE PRECISION), "
        "CAST(?10 AS DOUBLE PRECISION), CAST(?11 AS DOUBLE PRECISION), "
        "CAST(?12 AS DOUBLE PRECISION), CAST(?13 AS DOUBLE PRECISION), ?14, ?15)");
    s.bind(1, id).bind(2, *who.clinic_id).bind(3, in.patient_id);
    s.bind_optional(4, in.appointment_id).bind(5, who.user_id);
    // Each measure is bound as text or NULL. The CASTs in the statement turn the text back into a
    // number, and NULL stays NULL.
    for (int i = 0; i < 8; ++i) {
      if (in.measures[i])
        s.bind(6 + i, number_text(*in.measures[i]));
      else
        s.bind_null(6 + i);
    }
    s.bind_optional(14, in.notes).bind(15, tulpor::auth::iso_now());
    s.step();
    tx.commit();
  });
  // Critical readings are judged from the parsed input, not read back from the database.
  // critical_vitals asks for each kind by name, and gets nullopt for a kind that is not in
  // kMeasures or was not sent.
  json critical = json::array();
  for (const auto& v : critical_vitals([&](const std::string& kind) -> std::optional<double> {
         for (int i = 0; i < 8; ++i)
           if (kind == kMeasures[i])
             return in.measures[i];
         return std::nullopt;
       }))
    critical.push_back({{"kind", v.kind}, {"label", v.label}, {"value", v.value}});
  return Response::json({{"id", id}, {"critical", std::move(critical)}});
}

Response save_consultation(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const NoteInput in = parse_note(ctx.body);
  // Checked after parsing and before the database is touched. A bad body therefore still gets its
  // 422 first, and a sign request without kSign writes nothing.
  if (in.sign && !who.can(kSign))
    throw ApiError::forbidden();
  const json saved = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    require_patient(c, *who.clinic_id, in.patient_id);
    check_appointment(c, *who.clinic_id, in.patient_id, in.appointment_id);
    // One timestamp serves created_at, updated_at and, when signing, signed_at, so a note signed
    // in its first save has all three equal.
    const std::string now = tulpor::auth::iso_now();
    // The one open draft: made by the first save, updated in place by every later one.
    auto up = c.prepare(
        "INSERT INTO consultation_notes (id, clinic_id, patient_id, doctor_id, appointment_id, "
        "soap_subjective, soap_objective, soap_assessment, soap_plan, diagnosis_code, "
        "diagnosis_text, is_final, signed_at, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, "
        "?6, ?7, ?8, ?9, ?10, ?11, 0, NULL, ?12, ?12) "
        "ON CONFLICT (clinic_id, patient_id, doctor_id) WHERE is_final = 0 DO UPDATE SET "
        "appointment_id = COALESCE(excluded.appointment_id, consultation_notes.appointment_id), "
        "soap_subjective = excluded.soap_subjective, soap_objective = excluded.soap_objective, "
        "soap_assessment = excluded.soap_assessment, soap_plan = excluded.soap_plan, "
        "diagnosis_code = excluded.diagnosis_code, diagnosis_text = excluded.diagnosis_text, "
        "updated_at = excluded.updated_at");
    // The fresh uuid is used only when no draft exists; on conflict the existing row keeps its id
    // and created_at. appointment_id keeps its earlier value when this save names none. The SOAP
    // and diagnosis columns take this save's values, NULL included.
    up.bind(1, tulpor::auth::new_uuid()).bind(2, *who.clinic_id).bind(3, in.patient_id);
    up.bind(4, who.user_id).bind_optional(5, in.appointment_id);
    for (int i = 0; i < 4; ++i)
      up.bind_optional(6 + i, in.soap[i]);
    up.bind_optional(10, in.diagnosis_code).bind_optional(11, in.diagnosis_text).bind(12, now);
    up.step();
    // Read back because the upsert does not report which id it kept. The partial unique index
    // leaves one open draft for this clinic, patient and doctor.
    auto draft = c.prepare(
        "SELECT id FROM consultation_notes WHERE clinic_id = ?1 AND patient_id = ?2 AND "
        "doctor_id = ?3 AND is_final = 0");
    draft.bind(1, *who.clinic_id).bind(2, in.patient_id).bind(3, who.user_id);
    draft.step();
    const std::string id = draft.column_text(0);
    json out = {{"id", id}, {"is_final", false}, {"signed_at", nullptr}};
    if (in.sign) {
      // The is_final = 0 filter keeps this update off any note that is already final.
      auto sign = c.prepare(
          "UPDATE consultation_notes SET is_final = 1, signed_at = ?2, updated_at = ?2 "
          "WHERE id = ?1 AND is_final = 0");
      sign.bind(1, id).bind(2, now);
      sign.step();
      out["is_final"] = true;
      out["signed_at"] = now;
    }
    // One commit covers the upsert and the signing, so the response's is_final matches what the
    // transaction wrote.
    tx.commit();
    return out;
  });
  return Response::json(saved);
}

}  // namespace tulpor::api::doctor
