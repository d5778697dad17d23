/*
 * The checkout body is read into a CheckoutRequest through BodyFields, which collects refusals
 * rather than stopping at the first, and body.done() then throws them together as one 422. Nested
 * objects, meaning the patient, each item line and each payment leg, get their own BodyFields
 * through read_nested, and their refusals are refiled on the outer body under dotted paths. Once
 * every field is read, read_checkout checks the rules that tie fields together: the debt method
 * against the paid amount and legs, the legs' sum against the paid amount, and a doctor for a
 * queue place. Those checks consult body.failed, so a field that is already refused gets no second
 * message.
 */
#include "api/reception/checkout_request.h"

#include <functional>

#include "api/body_fields.h"
#include "api/money/fields.h"
#include "api/patients/record.h"
#include "api/reception/payment_methods.h"
#include "http/error.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api::reception {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;

constexpr std::size_t kMaxLines = 200;
constexpr std::size_t kMaxLegs = 20;
constexpr std::size_t kMaxIdLength = 64;

// Reads one nested object with its own BodyFields and files its refusals under `prefix`
// ("items.2.quantity"), so the answer names the exact field.
void read_nested(BodyFields& outer, const std::string& prefix, const json& value,
                 const std::function<void(BodyFields&)>& read) {
  // A value that is not an object is refused at the prefix itself, and `read` never runs.
  if (!value.is_object()) {
    outer.fail(prefix.c_str(), tulpor::validation::rule_message("object"));
    return;
  }
  BodyFields inner(value);
  read(inner);
  // Only refusals that carry fieldErrors are refiled, for example a missing quantity in the third
  // line becomes "items.2.quantity". Any other ApiError propagates unchanged.
  try {
    inner.done();
  } catch (const ApiError& refused) {
    const auto& details = refused.details();
    if (!details || !details->contains("fieldErrors"))
      throw;
    for (const auto& [key, messages] : details->at("fieldErrors").items())
      for (const auto& message : messages)
        outer.fail((prefix + "." + key).c_str(), message.get<std::string>());
  }
}

// The patient: `{id}` of an existing one, or the creation fields of a new one checked against
// the shared patient record, with the full name composed as POST /patients composes it.
void read_patient(BodyFields& body, CheckoutRequest& out) {
  const auto value = body.value("patient", true);
  if (!value)
    return;
  if (!value->is_object()) {
    body.fail("patient", tulpor::validation::rule_message("object"));
    return;
  }
  // A non-null id selects the existing-patient path, and the remaining creation fields are not
  // validated.
  if (value->contains("id") && !value->at("id").is_null()) {
    read_nested(body, "patient", *value, [&](BodyFields& f) {
      out.patient_id = f.text("id", {.required = true, .max = kMaxIdLength});
    });
    return;
  }
  // Both id and full_name are dropped before validation because the full name is composed from the
  // parts below.
  json fields = *value;
  fields.erase("id");
  fields.erase("full_name");
  auto checked = tulpor::validation::validate("CreatePatientSchema", fields);
  if (!checked.ok) {
    for (const auto& [key, messages] : checked.field_errors.items())
      for (const auto& message : messages)
        body.fail(("patient." + key).c_str(), message.get<std::string>());
    for (const auto& message : checked.form_errors)
      body.fail("patient", message);
    return;
  }
  // The birth date is checked against birth_date_window only when it came through as a string.
  if (const json dob = checked.value.value("dob", json()); dob.is_string()) {
    if (auto fault = day_fault(dob.get<std::string>(), birth_date_window())) {
      body.fail("patient.dob", std::move(*fault));
      return;
    }
  }
  // The composed name is validated again as a lone full_name. An empty or refused name is reported
  // on patient.last_name.
  std::string name = patients::compose_full_name(checked.value);
  auto named = tulpor::validation::validate("CreatePatientSchema", json{{"full_name", name}});
  if (name.empty() || !named.ok) {
    body.fail("patient.last_name", "Yangi bemorning familiyasi va ismini kiriting");
    return;
  }
  checked.value["full_name"] = name;
  out.new_patient = std::move(checked.value);
  out.new_patient_full_name = std::move(name);
}

void read_items(BodyFields& body, CheckoutRequest& out) {
  const auto value = body.value("items");
  if (!value)
    return;
  if (!value->is_array()) {
    body.fail("items", tulpor::validation::rule_message("array"));
    return;
  }
  // The 200-line cap is checked before any line is read, so an oversized cart yields one refusal.
  if (value->size() > kMaxLines) {
    body.fail("items", "Savatda juda ko‘p qator (ko‘pi bilan 200)");
    return;
  }
  for (std::size_t i = 0; i < value->size(); ++i) {
    CheckoutLine line;
    read_nested(body, "items." + std::to_string(i), value->at(i), [&](BodyFields& f) {
      // The value_or defaults keep the line well-formed even when a field was refused, because
      // done() still throws later.
      line.service_id = f.text("service_id", {.required = true, .max = kMaxIdLength}).value_or("");
      line.quantity =
          f.integer("quantity", {.required = true, .min = 1, .max = kMaxQuantity}).value_or(1);
      line.unit_price_uzs = money::amount(f, "unit_price_uzs");
      line.discount_uzs = money::amount(f, "discount_uzs").value_or(0);
    });
    out.items.push_back(std::move(line));
  }
}

void read_legs(BodyFields& body, CheckoutRequest& out) {
  const auto value = body.value("payments");
  if (!value)
    return;
  if (!value->is_array()) {
    body.fail("payments", tulpor::validation::rule_message("array"));
    return;
  }
  if (value->size() > kMaxLegs) {
    body.fail("payments", "To‘lov turlari juda ko‘p (ko‘pi bilan 20)");
    return;
  }
  for (std::size_t i = 0; i < value->size(); ++i) {
    PaymentLeg leg;
    read_nested(body, "payments." + std::to_string(i), value->at(i), [&](BodyFields& f) {
      leg.method = f.text("method", {.required = true, .max = 32}).value_or("");
      // The method is checked only when it is present, since a missing one is already refused as
      // required. "debt" is not accepted as a leg method.
      if (!leg.method.empty() && !is_payment_method(leg.method))
        f.fail("method", "Noma’lum to‘lov usuli: " + leg.method);
      leg.amount_uzs = money::amount(f, "amount_uzs", {.required = true}).value_or(0);
    });
    // A leg of 0 (a method the split editor shows but nothing was paid in) books nothing.
    if (leg.amount_uzs > 0)
      out.legs.push_back(std::move(leg));
  }
}

}  // namespace

CheckoutRequest read_checkout(const json& raw) {
  BodyFields body(raw);
  CheckoutRequest out;
  read_patient(body, out);
  out.doctor_id = body.text("doctor_id", {.max = kMaxIdLength});
  read_items(body, out);

  // payment_method is required, and "debt" is accepted besides the known payment methods.
  out.payment_method = body.text("payment_method", {.required = true, .max = 32}).value_or("");
  if (!out.payment_method.empty() && out.payment_method != kDebtMethod &&
      !is_payment_method(out.payment_method))
    body.fail("payment_method", "Noma’lum to‘lov usuli: " + out.payment_method);
  // Absent amounts count as 0, so a body without either amount can only match a total of 0.
  out.paid_uzs = money::amount(body, "paid_amount_uzs").value_or(0);
  out.debt_uzs = money::amount(body, "debt_uzs").value_or(0);
  read_legs(body, out);
  out.notes = body.text("notes", {.max = text_limits::kNote, .lines = true});
  out.discount_reason = body.text(
      "discount_reason", {.min = kMinDiscountReason, .max = kMaxDiscountReason, .lines = true});
  out.add_to_queue = body.boolean("add_to_queue").value_or(false);
  out.shift_id = body.text("shift_id", {.max = kMaxIdLength});
  out.provider_reference = body.text("provider_reference", {.max = 128});
  // Every checkout opens a new visit; paying for an existing one is not a desk operation.
  if (body.text("existing_appointment_id", {.max = kMaxIdLength}))
    body.fail("existing_appointment_id",
              "Mavjud tashrif uchun to‘lov qabul qilinmaydi: har bir qabul yangi tashrif ochadi");

  // The debt method requires paid 0 and no legs with an amount.
  if (out.payment_method == kDebtMethod && out.paid_uzs != 0)
    body.fail("paid_amount_uzs", "“Qarz” usulida to‘langan summa 0 bo‘lishi kerak");
  if (out.payment_method == kDebtMethod && !out.legs.empty())
    body.fail("payments", "“Qarz” usulida to‘lov turlari yuborilmaydi");
  // The check keys on the array as sent, not on out.legs. A split whose legs are all 0 therefore
  // still requires paid 0, and legs of 30000 and 20000 require paid 50000 exactly.
  const auto sent_legs = body.value("payments");
  if (!body.failed("payments") && sent_legs && sent_legs->is_array() && !sent_legs->empty()) {
    std::int64_t sum = 0;
    for (const auto& leg : out.legs)
      sum += leg.amount_uzs;  // at most 20 legs of at most kMaxAmountUzs each
    if (sum != out.paid_uzs)
      body.fail("payments", "To‘lov turlarining yig‘indisi to‘langan summaga teng bo‘lishi kerak");
  }
  // A queue place needs a doctor. When doctor_id itself was refused, no second message is added.
  if (out.add_to_queue && !out.doctor_id && !body.failed("doctor_id"))
    body.fail("doctor_id", "Navbatga qo‘yish uchun shifokorni tanlang");
  // All refusals collected above are thrown here together, so the returned request holds only
  // fields that were all accepted.
  body.done();
  return out;
}

}  // namespace tulpor::api::reception
