#pragma once
// The sandbox payment page: a small self-contained HTML document (no scripts, no outside
// resources) that plays the customer's payment app for one QR invoice.

#include <cstdint>
#include <optional>
#include <string>

namespace tulpor::sandbox {

// Heads every payment page: the sandbox takes no money.
inline constexpr const char* kSandboxNotice = "Sinov to‘lovi — haqiqiy pul o‘tkazilmaydi";

struct PayPageView {
  std::string invoice_id;
  std::string provider_label;  // "Click" | "Payme"
  std::string clinic_name;
  std::int64_t amount_uzs = 0;
  std::string status;                    // the invoice's status code
  std::optional<std::string> pass_code;  // shown for the customer_scan flow
  std::optional<std::string> notice;     // the result of the last action
  bool notice_is_error = false;
};

// The document; every text from the view is escaped.
std::string render_pay_page(const PayPageView& view);
// A page that only says `message` (unknown invoice).
std::string render_message_page(const std::string& message);

// The page's Content-Security-Policy: nothing from outside, its one inline style by hash, forms
// posting only to this server, no framing.
const std::string& pay_page_security_policy();

}  // namespace tulpor::sandbox
