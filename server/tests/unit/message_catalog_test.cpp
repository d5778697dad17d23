// The message catalog: which offered language a header asks for, and texts looked up whole or by
// their start.
#include "http/message_catalog.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tulpor::http {
namespace {

TEST(MessageCatalog, AnswerLanguageOfAHeader) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "uz-Latn"},
      {"uz", "uz-Latn"},
      {"uz-Cyrl", "uz-Cyrl"},
      {"uz-cyrl-UZ", "uz-Cyrl"},
      {"uz-Latn-UZ", "uz-Latn"},
      {"ru-RU", "ru"},
      {" kk ; q=0.9 ", "kk"},
      {"de;q=1, tg;q=0.1", "tg"},
      {"en;q=0.5, ru;q=0.8", "ru"},
      {"ru;q=0, en;q=0.1", "en"},
      {"ru;q=abc", "ru"},
      {"*", "uz-Latn"},
      {",,;", "uz-Latn"},
  };
  for (const auto& [header, language] : cases)
    EXPECT_EQ(answer_language(header), language) << header;
}

TEST(MessageCatalog, TranslatesWholeMessagesAndKnownStarts) {
  EXPECT_EQ(translate_message("Bemor topilmadi", "ru"), "Пациент не найден");
  EXPECT_EQ(translate_message("Bemor topilmadi", "uz-Latn"), "Bemor topilmadi");
  EXPECT_EQ(translate_message("PIN noto‘g‘ri. Qolgan urinishlar: 2", "en"),
            "Wrong PIN. Attempts left: 2");
  EXPECT_EQ(translate_message("Bemor topilmadi!", "ru"), "Bemor topilmadi!");
  EXPECT_EQ(translate_message("Bemor topilmadi", "fr"), "Bemor topilmadi");
}

TEST(MessageCatalog, TranslatesAnErrorBodysTextsOnly) {
  const nlohmann::json body = {
      {"error",
       {{"code", "VALIDATION_ERROR"},
        {"message", "Kiritilgan ma'lumotlar noto'g'ri"},
        {"details", {{"fieldErrors", {{"patient_id", {"Bemor topilmadi", "boshqa matn"}}}}}}}}};
  const auto out = nlohmann::json::parse(translate_error_body(body.dump(), "kk"));
  EXPECT_EQ(out["error"]["code"], "VALIDATION_ERROR");
  EXPECT_EQ(out["error"]["message"], "Енгізілген деректер қате");
  EXPECT_EQ(out["error"]["details"]["fieldErrors"]["patient_id"],
            nlohmann::json({"Науқас табылмады", "boshqa matn"}));
  EXPECT_EQ(translate_error_body("not json", "ru"), "not json");
  EXPECT_EQ(translate_error_body(body.dump(), "uz-Latn"), body.dump());
}

}  // namespace
}  // namespace tulpor::http
