// libFuzzer target: the readers that turn a JSON request body into our types (the checkout
// request, the patient record, the field reader every route uses). Any body may come from a
// client: a reader refuses it with a 400 or 422 error, or accepts it; any other exception would
// reach the client as a 500 and is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "api/body_fields.h"
#include "api/money/fields.h"
#include "api/patients/record.h"
#include "api/reception/checkout_request.h"
#include "http/error.h"
#include "tulpor/validation/validation.h"

namespace {

template <typename Fn>
void refusals_only(Fn&& read) {
  try {
    read();
  } catch (const tulpor::http::ApiError& e) {
    if (e.status() != 400 && e.status() != 422)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
  if (body.is_discarded())
    return 0;  // the dispatcher answers 400 INVALID_JSON before any reader

  refusals_only([&] { (void)tulpor::api::reception::read_checkout(body); });

  refusals_only([&] {
    tulpor::api::BodyFields f(body);
    (void)f.text("full_name", {.required = true, .min = 2, .max = 120});
    (void)f.text("notes");
    (void)f.integer("floor", {.required = true, .min = 1, .max = 200});
    (void)f.integer("quantity");
    (void)f.boolean("active");
    (void)f.value("items");
    (void)tulpor::api::money::amount(f, "amount_uzs", {.required = true});
    f.done();
  });

  refusals_only([&] {
    const auto checked = tulpor::validation::validate("CreatePatientSchema", body);
    if (!checked.ok)
      throw tulpor::http::ApiError::validation(checked.field_errors);
    (void)tulpor::api::patients::compose_full_name(checked.value);
    (void)tulpor::api::patients::phone_digits(checked.value);
  });
  return 0;
}
