// libFuzzer target: a ThermalContent document from outside (the page, a network print request)
// through the parser and the renderer, and the raw bytes as a paper width and a money amount.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>
#include <variant>

#include "tulpor/escpos/receipt.h"
#include "tulpor/escpos/thermal_content.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t width = tulpor::escpos::line_width(text);
  if (width != 32 && width != 48)
    std::abort();

  if (size >= sizeof(double)) {
    double amount = 0;
    std::memcpy(&amount, data, sizeof amount);
    const std::string money = tulpor::escpos::format_money_uzs(amount);
    if (money.empty())
      std::abort();
    const std::string row = tulpor::escpos::two_column_line(text.substr(8), money, width);
    if (row.size() < money.size() + 1)
      std::abort();
  }

  const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded())
    return 0;
  const auto parsed = tulpor::escpos::parse_thermal_content(value);
  if (const auto* content = std::get_if<tulpor::escpos::ThermalContent>(&parsed)) {
    for (std::size_t w : {std::size_t{32}, std::size_t{48}}) {
      const std::string bytes = tulpor::escpos::render_thermal_receipt(*content, w);
      if (bytes.rfind("\x1b@", 0) != 0)
        std::abort();
    }
  }
  return 0;
}
