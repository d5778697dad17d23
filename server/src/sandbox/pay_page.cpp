/*
 * Builds the sandbox payment page and a one-line message page as complete HTML documents that
 * share one inline stylesheet, and derives the Content-Security-Policy that admits that stylesheet
 * by its SHA-256 hash. render_pay_page assembles the body from a PayPageView, escaping each view
 * text, and document() wraps it with head, title and style. The style text emitted by document()
 * and the text hashed for the policy come from the same constant, so they stay byte-identical.
 */
#include "sandbox/pay_page.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

#include "sandbox/html_text.h"

namespace tulpor::sandbox {

namespace {

// The page's only styling: it is emitted verbatim inside <style> and also hashed for the policy,
// so any change here, even whitespace, changes the hash in both places together.
constexpr std::string_view kStyle =
    "body{font-family:system-ui,sans-serif;margin:0;background:#f1f5f9;color:#0f172a}"
    "main{max-width:420px;margin:24px auto;background:#fff;border-radius:16px;padding:24px;"
    "box-shadow:0 4px 16px rgba(15,23,42,.08)}"
    "h1{font-size:20px;margin:0 0 4px}.muted{color:#64748b;margin:0 0 16px}"
    ".amount{font-size:32px;font-weight:700;margin:16px 0}"
    ".code{font-size:36px;letter-spacing:8px;font-weight:700;text-align:center;"
    "background:#f8fafc;border:1px dashed #94a3b8;border-radius:12px;padding:12px;margin:12px 0}"
    ".note{padding:10px 12px;border-radius:10px;margin:12px 0;background:#dcfce7}"
    ".note.error{background:#fee2e2}"
    "form{display:inline-block;margin:8px 8px 0 0}"
    "button{font-size:16px;padding:12px 20px;border:0;border-radius:10px;color:#fff;"
    "background:#16a34a}button.fail{background:#dc2626}"
    ".sandbox{font-weight:700;color:#92400e;background:#fef3c7;padding:8px;border-radius:6px;"
    "margin:0 0 12px}";

// Maps a status code to its Uzbek label; an unknown code is shown as it is, and the caller escapes
// it either way.
std::string status_label(const std::string& status) {
  if (status == "pending")
    return "To‘lov kutilmoqda";
  if (status == "succeeded")
    return "To‘landi";
  if (status == "failed")
    return "To‘lov bajarilmadi";
  if (status == "canceled")
    return "Bekor qilingan";
  if (status == "expired")
    return "To‘lov muddati tugadi";
  return status;
}

std::string document(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"uz\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<meta name=\"robots\" content=\"noindex\"><title>" +
         escape_html(title) + "</title><style>" + std::string(kStyle) +
         "</style></head><body><main>" + body + "</main></body></html>\n";
}

// Builds a POST form to /sandbox/pay/<id>/<action>; only the id is escaped, so action, label and
// class must be fixed literals, as render_pay_page passes them.
std::string action_form(const std::string& id, const char* action, const char* label,
                        const char* css_class) {
  return "<form method=\"post\" action=\"/sandbox/pay/" + escape_html(id) + "/" + action +
         "\"><button type=\"submit\" class=\"" + css_class + "\">" + label + "</button></form>";
}

}  // namespace

std::string render_pay_page(const PayPageView& v) {
  // Said first and plainly: whoever opens this page must not take it for a real payment app.
  std::string body = std::string("<p class=\"sandbox\">") + kSandboxNotice + "</p>";
  body += "<h1>" + escape_html(v.provider_label) + " orqali to‘lov</h1>";
  body += "<p class=\"muted\">" + escape_html(v.clinic_name) + "</p>";
  body += "<div class=\"amount\">" + grouped_uzs(v.amount_uzs) + " so‘m</div>";
  body += "<p>Holat: <strong data-status=\"" + escape_html(v.status) + "\">" +
          escape_html(status_label(v.status)) + "</strong></p>";
  if (v.notice) {
    body += std::string("<p class=\"note") + (v.notice_is_error ? " error" : "") + "\">" +
            escape_html(*v.notice) + "</p>";
  }
  // The buttons and the pass code appear only while the invoice is pending; any other status shows
  // just the status and any notice.
  if (v.status == "pending") {
    if (v.pass_code) {
      body += "<p>Pass kod (OTP) — qabulxona xodimiga ayting:</p><div class=\"code\">" +
              escape_html(*v.pass_code) + "</div>";
    }
    body += action_form(v.invoice_id, "confirm", "To‘lash", "pay");
    body += action_form(v.invoice_id, "fail", "Rad etish", "fail");
  }
  return document("Sinov to‘lovi — " + v.provider_label, body);
}

std::string render_message_page(const std::string& message) {
  return document("To‘lov", "<h1>" + escape_html(message) + "</h1>");
}

// Computed once, on the first call, through function-local static initialisation; if that
// initialisation throws, the next call runs it again.
const std::string& pay_page_security_policy() {
  static const std::string policy = [] {
    if (sodium_init() < 0)
      throw std::runtime_error("libsodium failed to initialise");
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(kStyle.data()),
                       kStyle.size());
    // The size from sodium_base64_ENCODED_LEN includes the terminating NUL, which lets text.data()
    // be read as a C string below.
    std::array<char,
               sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)>
        text{};
    sodium_bin2base64(text.data(), text.size(), digest.data(), digest.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    return "default-src 'none'; style-src 'sha256-" + std::string(text.data()) +
           "'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";
  }();
  return policy;
}

}  // namespace tulpor::sandbox
