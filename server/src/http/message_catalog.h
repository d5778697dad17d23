#pragma once
// The server's error messages in the interface's languages. Handlers write their messages in
// Uzbek (Latin); the catalog (packages/i18n/src/server-messages.json, compiled in) gives each of
// them in the other offered languages, and the dispatcher translates an error answer's texts by
// the request's Accept-Language. A message the catalog lacks stays in Uzbek.

#include <string>
#include <string_view>

namespace tulpor::http {

// The offered language an Accept-Language header asks for first ("uz-Latn" when it names none):
// entries by their q weight, a language's own code ("ru", "uz-Cyrl") or its primary subtag
// ("ru-RU" → "ru", "uz" → "uz-Latn"), letter case ignored.
std::string answer_language(std::string_view accept_language);

// `message` in `language`: the catalog's text for the whole message, or for a composed message
// the pattern's text with its filled-in parts kept or, when the catalog has them, translated too
// ("PIN noto‘g‘ri. Qolgan urinishlar: 2", "Yo‘llanmani bekor qilib bo‘lmaydi: u yakunlangan");
// otherwise the message unchanged.
std::string translate_message(std::string_view message, std::string_view language);

// An error answer's body with its texts in `language`: the clinic API's error.message and
// error.details.fieldErrors, the sign-in service's msg and error_description. Any other body
// (or one that is not JSON) comes back unchanged.
std::string translate_error_body(const std::string& body, std::string_view language);

}  // namespace tulpor::http
