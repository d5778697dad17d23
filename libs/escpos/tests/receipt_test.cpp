/*
 * Checks render_thermal_receipt byte for byte. Each case parses a JSON document with
 * parse_thermal_content and renders it at the width line_width gives for its paper name. The
 * result is compared with bytes built from the same pieces the renderer emits: kInit first, one
 * line() per printed row, then kFeed, and kCut unless cut is false. The second table sends control
 * characters through every text field and expects them to be gone from the output.
 */
#include "tulpor/escpos/receipt.h"

#include <gtest/gtest.h>

#include <string>

namespace tulpor::escpos {
namespace {

using nlohmann::json;

// The line primitive written out by hand: ESC a n, ESC E n, GS ! n, text, LF, ESC E 0, GS ! 0.
std::string line(const std::string& text, char align = 0, bool bold = false, bool dbl = false) {
  // The style bytes come before the text and are reset after the newline, so each printed row
  // stands alone and no style carries into the next one. The cases pass align as 0, 1 or 2 for
  // left, centre and right.
  std::string s = {
      '\x1b', 'a', align, '\x1b', 'E', bold ? '\x01' : '\x00', '\x1d', '!', dbl ? '\x11' : '\x00'};
  s += text;
  s += std::string{'\n', '\x1b', 'E', '\x00', '\x1d', '!', '\x00'};
  return s;
}
const std::string kInit = "\x1b@";
const std::string kFeed = "\n\n\n";
const std::string kCut = std::string{'\x1d', 'V', '\x00'};
// The separator is 32 dashes on 58mm paper and 48 on 80mm, the same column counts the padded rows
// below fill.
const std::string kDashes32(32, '-');
const std::string kDashes48(48, '-');

std::string render(const char* document, const char* paper) {
  const auto parsed = parse_thermal_content(json::parse(document));
  // std::get throws std::bad_variant_access when parsing returned an error instead of content, so
  // a document the parser refuses fails the test with an exception rather than a byte mismatch.
  return render_thermal_receipt(std::get<ThermalContent>(parsed), line_width(paper));
}

struct Case {
  const char* what;
  const char* document;
  const char* paper;
  std::string bytes;
};

TEST(RenderThermalReceipt, ByteExact) {
  // Worked trace of the first case on 58mm paper, 32 columns: "Konsultatsiya" (13) and "150 000"
  // (7) are padded apart with 32 - 13 - 7 = 12 spaces, "Tahlil x2" (9) and "80 000" (6) with 17,
  // and "JAMI" (4) and "230 000 so'm" (12) with 16. A 28-character name with "1 000" leaves no
  // room at all, yet still gets one space, and that row runs past the width. Totals round half
  // away from zero, so 1234567.5 prints as 1 234 568.
  const Case cases[] = {
      {"worked example on 58 mm",
       R"({"header":"KLINIKA","title":"TO'LOV CHEKI",
           "items":[{"name":"Konsultatsiya","qty":1,"amount":150000},
                    {"name":"Tahlil","qty":2,"amount":80000}],
           "total_uzs":230000,"paid_uzs":200000,"debt_uzs":30000,"footer":"Rahmat!"})",
       "58mm",
       kInit + line("KLINIKA", 1, true, true) + line("") + line("TO'LOV CHEKI", 1, true) +
           line(kDashes32) + line("Konsultatsiya            150 000") +
           line("Tahlil x2                 80 000") + line(kDashes32) +
           line("JAMI                230 000 so'm", 0, true) +
           line("To'landi                 200 000") +
           line("Qarz                      30 000", 0, true) + line("") + line("Rahmat!", 1) +
           kFeed + kCut},
      {"empty document", "{}", "80mm", kInit + kFeed + kCut},
      {"cut false", R"({"cut":false})", "80mm", kInit + kFeed},
      {"cut null", R"({"cut":null})", "80mm", kInit + kFeed + kCut},
      {"cut true", R"({"cut":true})", "80mm", kInit + kFeed + kCut},
      {"empty header is still a line", R"({"header":""})", "58mm",
       kInit + line("", 1, true, true) + kFeed + kCut},
      {"subheader centred, normal", R"({"subheader":"Filial"})", "58mm",
       kInit + line("Filial", 1) + kFeed + kCut},
      {"lines keep their own style; other alignments print left",
       R"({"lines":[{"text":"a","align":"center"},{"text":"b","align":"right","bold":true},
                    {"text":"c","double":true},{"text":"d","align":"Center"},
                    {"text":"e","align":"middle"}]})",
       "58mm",
       kInit + line("a", 1) + line("b", 2, true) + line("c", 0, false, true) + line("d") +
           line("e") + kFeed + kCut},
      {"items: [] gives two separators", R"({"items":[]})", "80mm",
       kInit + line(kDashes48) + line(kDashes48) + kFeed + kCut},
      {"quantities: 1, 0, 0.5 and absent print the name alone; 2 and 2.9 print x2",
       R"({"items":[{"name":"A","qty":1,"amount":1},{"name":"B","qty":0,"amount":1},
                    {"name":"C","qty":0.5,"amount":1},{"name":"D","amount":1},
                    {"name":"E","qty":2,"amount":1},{"name":"F","qty":2.9,"amount":1},
                    {"name":"G"}]})",
       "58mm",
       kInit + line(kDashes32) + line("A" + std::string(30, ' ') + "1") +
           line("B" + std::string(30, ' ') + "1") + line("C" + std::string(30, ' ') + "1") +
           line("D" + std::string(30, ' ') + "1") + line("E x2" + std::string(27, ' ') + "1") +
           line("F x2" + std::string(27, ' ') + "1") + line("G" + std::string(30, ' ') + "0") +
           line(kDashes32) + kFeed + kCut},
      {"a row exactly the line width gets one space",
       R"({"items":[{"name":"1234567890123456789012345678","amount":1000}]})", "58mm",
       kInit + line(kDashes32) + line("1234567890123456789012345678 1 000") + line(kDashes32) +
           kFeed + kCut},
      {"zero total and paid print; zero debt does not",
       R"({"total_uzs":0,"paid_uzs":0,"debt_uzs":0})", "58mm",
       kInit + line("JAMI" + std::string(22, ' ') + "0 so'm", 0, true) +
           line("To'landi" + std::string(23, ' ') + "0") + kFeed + kCut},
      {"debt 0.4 prints nothing", R"({"debt_uzs":0.4})", "58mm", kInit + kFeed + kCut},
      {"debt 0.6 prints 1", R"({"debt_uzs":0.6})", "58mm",
       kInit + line("Qarz" + std::string(27, ' ') + "1", 0, true) + kFeed + kCut},
      {"negative debt is bold and signed", R"({"debt_uzs":-5})", "58mm",
       kInit + line("Qarz" + std::string(26, ' ') + "-5", 0, true) + kFeed + kCut},
      {"total rounds half away from zero", R"({"total_uzs":1234567.5})", "80mm",
       kInit + line("JAMI" + std::string(30, ' ') + "1 234 568 so'm", 0, true) + kFeed + kCut},
      {"text goes out as its UTF-8 bytes", "{\"lines\":[{\"text\":\"o\xCA\xBBqish \xD0\x96\"}]}",
       "58mm", kInit + line("\x6F\xCA\xBBqish \xD0\x96") + kFeed + kCut},
      {"long lines are neither wrapped nor cut",
       R"({"footer":"0123456789012345678901234567890123456789"})", "58mm",
       kInit + line("") + line("0123456789012345678901234567890123456789", 1) + kFeed + kCut},
  };
  for (const Case& c : cases)
    EXPECT_EQ(render(c.document, c.paper), c.bytes) << c.what;
}

// No text of the document may carry a printer command: C0 and C1 controls and DEL are dropped
// from every text field before layout, a tab prints as one space, and every other character
// (continuation bytes 0x80-0x9F of Cyrillic, Uzbek and other letters included) passes unchanged.
TEST(RenderThermalReceipt, TextCarriesNoControlCharacters) {
  // Only the text inside each line changes; the framing stays as line() builds it. In the first
  // case ESC, U+0000 and U+0019 are removed, while p and U+00FA, which is not a control character,
  // are kept. The expected text is split into two literals because a C++ hex escape takes in every
  // following hex digit and would read the B as part of the escape. The header keeps its centred,
  // bold, double style after cleaning, and blank rows still come before the title and the footer.
  const Case cases[] = {
      {"ESC p in a line (cash drawer pulse) loses its ESC",
       R"({"lines":[{"text":"A\u001bp\u0000\u0019\u00faB"}]})", "58mm",
       kInit +
           line("Ap\xC3\xBA"
                "B") +
           kFeed + kCut},
      {"every text field is cleaned",
       R"({"header":"H\u001b@","subheader":"S\u001dV\u0000","title":"T\r\n",
           "footer":"F\u007f\u0010\u0014"})",
       "58mm",
       kInit + line("H@", 1, true, true) + line("SV", 1) + line("") + line("T", 1, true) +
           line("") + line("F", 1) + kFeed + kCut},
      {"C1 controls (U+0080-U+009F) are dropped whole",
       R"({"lines":[{"text":"x\u0080y\u009bz\u0085"}]})", "58mm",
       kInit + line("xyz") + kFeed + kCut},
      {"a tab prints as one space", R"({"lines":[{"text":"a\tb"}]})", "58mm",
       kInit + line("a b") + kFeed + kCut},
      {"Cyrillic, Uzbek apostrophes and other letters keep their bytes",
       "{\"lines\":[{\"text\":\"\xD1\x80\xD0\x82\xD1\x90\xD0\x8F o\xCA\xBB g\xCA\xBC "
       "\xF0\x9F\x98\x80\"}]}",
       "58mm",
       kInit + line("\xD1\x80\xD0\x82\xD1\x90\xD0\x8F o\xCA\xBB g\xCA\xBC \xF0\x9F\x98\x80") +
           kFeed + kCut},
      {"an item name is cleaned before the row is laid out",
       R"({"items":[{"name":"Tah\u001blil\u009b","amount":5}]})", "58mm",
       kInit + line(kDashes32) + line("Tahlil" + std::string(25, ' ') + "5") + line(kDashes32) +
           kFeed + kCut},
  };
  for (const Case& c : cases)
    EXPECT_EQ(render(c.document, c.paper), c.bytes) << c.what;
}

}  // namespace
}  // namespace tulpor::escpos
