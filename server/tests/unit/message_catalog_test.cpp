// The message catalog: which offered language a header asks for, and texts looked up whole or as
// composed messages with their filled-in parts.
#include "http/message_catalog.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <tuple>

namespace tulpor::http {
namespace {

// Fallbacks to uz-Latn: an empty header, "*" or one with no usable tag. Matching details: a bare
// "uz" means Latin script, the script subtag ignores case, a region is dropped ("ru-RU" is ru),
// spaces are trimmed, and the highest q among offered languages wins. Unoffered de loses to tg at
// q=0.1, q=0 rules ru out, and an unreadable q still leaves ru chosen.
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

TEST(MessageCatalog, TranslatesWholeMessagesAndComposedOnes) {
  // Each case holds the Uzbek text, the target language and the expected result. A text translates
  // only on an exact match: a trailing "!", an unknown language or uz-Latn returns the input
  // unchanged.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"Bemor topilmadi", "ru", "Пациент не найден"},
      {"Bemor topilmadi", "uz-Latn", "Bemor topilmadi"},
      {"Bemor topilmadi!", "ru", "Bemor topilmadi!"},
      {"Bemor topilmadi", "fr", "Bemor topilmadi"},
      {"PIN noto‘g‘ri. Qolgan urinishlar: 2", "en", "Wrong PIN. Attempts left: 2"},
      // a part in the middle, and one the pattern puts elsewhere in the other language
      {"Parol kamida 8 belgidan iborat bo‘lishi kerak", "ru",
       "Пароль должен содержать не менее 8 символов"},
      {"Sana 2026-01-01 dan 2026-02-01 gacha bo‘lishi kerak", "en",
       "The date must be from 2026-01-01 to 2026-02-01"},
      // filled-in parts the catalog knows are translated as well
      {"Yo‘llanmani bekor qilib bo‘lmaydi: u yakunlangan", "ru",
       "Направление нельзя отменить: оно завершено"},
      {"Bemorni chaqirib bo‘lmaydi: navbat holati “Qabulda”", "ru",
       "Пациента нельзя вызвать: статус в очереди «На приёме»"},
      {"“Ko‘z: tekshiruv” xizmatining narxi o‘zgargan: hozirgi narxi 120 000 so‘m. Savatni "
       "yangilab, qayta urinib ko‘ring",
       "ru",
       "Цена услуги «Ko‘z: tekshiruv» изменилась: сейчас 120 000 сум. Обновите корзину и "
       "повторите"},
      // the fixed words must all be there
      {"Parol kamida 8 belgidan iborat", "ru", "Parol kamida 8 belgidan iborat"},
  };
  // In composed messages, numbers and dates are carried over into the position the target pattern
  // gives them. Parts that are themselves catalog texts are translated too, and “” quotes become
  // «». A text missing any fixed word is returned unchanged.
  for (const auto& [uzbek, language, expected] : cases)
    EXPECT_EQ(translate_message(uzbek, language), expected) << uzbek << " / " << language;
}

TEST(MessageCatalog, LeavesAnOverlongComposedMessageAsItIs) {
  // The prefix matches a composed pattern, yet with 5000 characters appended the message is
  // returned untouched.
  const std::string message = "Noma’lum to‘lov usuli: " + std::string(5000, 'x');
  EXPECT_EQ(translate_message(message, "ru"), message);
}

TEST(MessageCatalog, TranslatesAnErrorBodysTextsOnly) {
  const nlohmann::json body = {
      {"error",
       {{"code", "VALIDATION_ERROR"},
        {"message", "Kiritilgan ma'lumotlar noto'g'ri"},
        {"details", {{"fieldErrors", {{"patient_id", {"Bemor topilmadi", "boshqa matn"}}}}}}}}};
  // Only texts are translated: the message and each fieldErrors entry known to the catalog. The
  // code and the unknown "boshqa matn" stay as they are. A body that is not JSON, or a uz-Latn
  // target, comes back identical.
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
