// Error messages in the language a request asks for, against the real binary: the clinic API's
// envelope and the sign-in service's answer, Uzbek (Latin) when no offered language is named.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "http_client.h"
#include "server_process.h"

namespace tulpor::testing {
namespace {

namespace bhttp = boost::beast::http;
using nlohmann::json;

// One server runs on a fresh temporary data folder for the whole suite, and every test talks to it
// only through ask.
class MessageLanguageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    server_ = std::make_unique<ServerProcess>(dir_->path() / "data");
  }
  // The server is reset before the temporary folder that holds its data, the reverse of the order
  // they were made in.
  static void TearDownTestSuite() {
    server_.reset();
    dir_.reset();
  }

  // The answer's status and body to a request with `accept_language` (none when empty).
  static std::pair<unsigned, json> ask(bhttp::verb method, const std::string& target,
                                       const std::string& accept_language,
                                       const std::string& body = {}) {
    // Every request carries a JSON content type and the key header. Accept-Language is added only
    // when it is non-empty, so the empty case tests a request with no such header rather than an
    // empty one.
    Headers headers = {{"Content-Type", "application/json"},
                       {"apikey", "tulpor-local-publishable-key"}};
    if (!accept_language.empty())
      headers.emplace_back("Accept-Language", accept_language);
    const auto r = fetch(server_->port(), method, target, body, headers);
    // Parsing with exceptions off turns an unparsable body into a discarded value instead of
    // throwing inside the helper.
    return {r.result_int(), json::parse(r.body(), nullptr, false)};
  }

  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<ServerProcess> server_;
};
// Out-of-class definitions of the two static members the fixture declares.
std::unique_ptr<TempDir> MessageLanguageTest::dir_;
std::unique_ptr<ServerProcess> MessageLanguageTest::server_;

TEST_F(MessageLanguageTest, TheApiEnvelopeFollowsAcceptLanguage) {
  struct Case {
    std::string accept_language;
    std::string not_found;
    std::string unauthorized;
  };
  // The cases set the choice rules. A missing header and only unoffered languages ("de, fr") fall
  // back to Uzbek Latin. Tags match whatever their case or region ("UZ-CYRL", "ru-RU"). An
  // unoffered first choice gives way to the next offered one ("fr, en"). A higher q value wins
  // over position ("en;q=0.2, ky;q=0.7").
  const Case cases[] = {
      {"", "So'ralgan manzil topilmadi", "Tizimga kirish talab qilinadi"},
      {"uz-Latn", "So'ralgan manzil topilmadi", "Tizimga kirish talab qilinadi"},
      {"ru", "Запрошенный адрес не найден", "Требуется вход в систему"},
      {"ru-RU,ru;q=0.9,en;q=0.8", "Запрошенный адрес не найден", "Требуется вход в систему"},
      {"UZ-CYRL", "Сўралган манзил топилмади", "Тизимга кириш талаб қилинади"},
      {"kk", "Сұралған мекенжай табылмады", "Жүйеге кіру қажет"},
      {"ky", "Суралган дарек табылган жок", "Системага кирүү талап кылынат"},
      {"tg", "Суроғаи дархостшуда ёфт нашуд", "Ворид шудан ба низом лозим аст"},
      {"fr, en;q=0.5", "The requested address was not found", "Signing in is required"},
      {"en;q=0.2, ky;q=0.7", "Суралган дарек табылган жок", "Системага кирүү талап кылынат"},
      {"de, fr", "So'ralgan manzil topilmadi", "Tizimga kirish talab qilinadi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("Accept-Language: " + c.accept_language);
    // An unknown path gives the 404 envelope. Its code must stay NOT_FOUND in every language while
    // only the message is translated.
    const auto [missing_status, missing] =
        ask(bhttp::verb::get, "/api/v1/no-such-place", c.accept_language);
    EXPECT_EQ(missing_status, 404u);
    EXPECT_EQ(missing["error"]["code"], "NOT_FOUND");
    EXPECT_EQ(missing["error"]["message"], c.not_found);

    // The patient list is asked for without signing in, so the answer is the 401 refusal.
    const auto [refused_status, refused] =
        ask(bhttp::verb::get, "/api/v1/patients", c.accept_language);
    EXPECT_EQ(refused_status, 401u);
    EXPECT_EQ(refused["error"]["message"], c.unauthorized);
  }
}

// The sign-in service answers in its own shape, error_code and msg, not the clinic envelope. An
// unknown email with any password gives invalid_credentials.
TEST_F(MessageLanguageTest, TheSignInServiceAnswersInTheAskedLanguage) {
  const json wrong = {{"email", "nobody@klinika.uz"}, {"password", "noto'g'ri parol"}};
  const std::pair<std::string, std::string> cases[] = {
      {"", "Email yoki parol noto‘g‘ri"},
      {"ru", "Неверный e-mail или пароль"},
      {"uz-Cyrl", "Email ёки парол нотўғри"},
      {"tg", "Почтаи электронӣ ё парол нодуруст аст"},
  };
  for (const auto& [language, message] : cases) {
    SCOPED_TRACE("Accept-Language: " + language);
    const auto [status, body] =
        ask(bhttp::verb::post, "/auth/v1/token?grant_type=password", language, wrong.dump());
    EXPECT_EQ(status, 400u);
    EXPECT_EQ(body["error_code"], "invalid_credentials");
    EXPECT_EQ(body["msg"], message);
  }
}

// An unknown grant_type is refused with a translated msg, and the empty case again gets Uzbek
// Latin.
TEST_F(MessageLanguageTest, EveryRefusalOfTheSignInServiceIsTranslated) {
  const std::pair<std::string, std::string> cases[] = {
      {"ru", "grant_type может быть только password или refresh_token"},
      {"kk", "grant_type тек password немесе refresh_token болуы мүмкін"},
      {"", "grant_type faqat password yoki refresh_token bo‘lishi mumkin"},
  };
  for (const auto& [language, message] : cases) {
    SCOPED_TRACE("Accept-Language: " + language);
    const auto [status, body] =
        ask(bhttp::verb::post, "/auth/v1/token?grant_type=magic", language, "{}");
    EXPECT_EQ(status, 400u);
    EXPECT_EQ(body["msg"], message);
  }
}

// A body that is not JSON keeps the code bad_json while its msg follows the Russian header.
TEST_F(MessageLanguageTest, AValidationAnswerKeepsItsShapeInAnotherLanguage) {
  const auto [status, body] =
      ask(bhttp::verb::post, "/auth/v1/token?grant_type=password", "ru", "{not json");
  EXPECT_EQ(status, 400u);
  EXPECT_EQ(body["msg"], "Тело запроса — не корректный JSON");
  EXPECT_EQ(body["error_code"], "bad_json");
}

}  // namespace
}  // namespace tulpor::testing
