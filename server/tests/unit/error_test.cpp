/*
 * Unit tests for the JSON error envelope. ApiError factories give a status, a code and a non-empty
 * message. to_json nests them under an "error" object, adding "details" only when the error
 * carries some. error_response wraps the envelope in a Response with the same status and a UTF-8
 * JSON content type.
 */
#include "http/error.h"

#include <gtest/gtest.h>

#include "http/dispatcher.h"

namespace tulpor::http {
namespace {

TEST(ErrorEnvelope, HasCodeAndMessageAndNoDetailsWhenAbsent) {
  // The body is compared whole, so any extra key besides code and message would fail the test.
  const auto body = ApiError::not_found().to_json();
  EXPECT_EQ(body, nlohmann::json::parse(
                      R"({"error":{"code":"NOT_FOUND","message":"So'ralgan manzil topilmadi"}})"));
  EXPECT_FALSE(body["error"].contains("details"));
}

TEST(ErrorEnvelope, CarriesDetails) {
  // A validation error takes a map from field name to a list of messages, which comes out under
  // details.fieldErrors with status 422.
  const auto error = ApiError::validation({{"phone", {"Telefon raqami noto'g'ri"}}});
  EXPECT_EQ(error.status(), 422u);
  const auto body = error.to_json();
  EXPECT_EQ(body["error"]["code"], "VALIDATION_ERROR");
  EXPECT_EQ(body["error"]["details"]["fieldErrors"]["phone"][0], "Telefon raqami noto'g'ri");
}

struct FactoryCase {
  ApiError error;
  unsigned status;
  const char* code;
};

TEST(ErrorEnvelope, FactoriesHaveTheirStatusAndCode) {
  // payload_too_large takes a size argument, but only its status and code are checked here.
  const FactoryCase cases[] = {
      {ApiError::not_found(), 404, "NOT_FOUND"},
      {ApiError::method_not_allowed(), 405, "METHOD_NOT_ALLOWED"},
      {ApiError::invalid_json(), 400, "INVALID_JSON"},
      {ApiError::payload_too_large(1024), 413, "PAYLOAD_TOO_LARGE"},
      {ApiError::bad_request(), 400, "BAD_REQUEST"},
      {ApiError::internal(), 500, "INTERNAL"},
      {ApiError::unauthorized(), 401, "UNAUTHORIZED"},
      {ApiError::forbidden(), 403, "FORBIDDEN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.status(), c.status) << c.code;
    EXPECT_EQ(c.error.code(), c.code);
    EXPECT_FALSE(c.error.message().empty()) << c.code;
    // Checks that every factory's error survives error_response with its status, the JSON content
    // type and its code in the parsed body.
    const Response r = error_response(c.error);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.content_type, "application/json; charset=utf-8");
    EXPECT_EQ(nlohmann::json::parse(r.body)["error"]["code"], c.code);
  }
}

TEST(ErrorEnvelope, InvalidUtf8InAMessageDoesNotThrow) {
  // The byte \xff never occurs in UTF-8, and nlohmann::json's dump throws on such bytes under its
  // default error handler; this only requires that no exception escapes error_response.
  const ApiError error(400, "BAD", std::string("bad \xff byte"));
  EXPECT_NO_THROW(error_response(error));
}

}  // namespace
}  // namespace tulpor::http
