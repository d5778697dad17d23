// The thermal printers group against the real binary: CRUD with one default per purpose, roles,
// refused bodies, clinic isolation; and server printing to a network printer played by a loopback
// listener of the test (the exact bytes of the shared renderer, the job recorded), an unreachable
// printer, and prints refused for want of a network printer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <variant>

#include "demo_clinic.h"
#include "fake_network_printer.h"
#include "money_helpers.h"
#include "test_database.h"
#include "tulpor/escpos/receipt.h"
#include "tulpor/escpos/thermal_content.h"

namespace tulpor::testing {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

using clinic::call;
using clinic::DemoClinicTest;
using clinic::Reply;

// This is the base path of every route in this group.
const std::string kPrinters = "/api/v1/thermal-printers";

// A receipt with Uzbek and Cyrillic text, items, money and a debt line.
json sample_content() {
  return {
      {"header", "TULPOR KLINIKA"},
      {"subheader", "Toshkent, Chilonzor"},
      {"title", "To'lov cheki"},
      {"lines", {{{"text", "Bemor: G‘ulomov O‘tkir"}}, {{"text", "Каримов"}, {"align", "right"}}}},
      {"items",
       {{{"name", "Konsultatsiya"}, {"qty", 1}, {"amount", 150000}},
        {{"name", "Tahlil"}, {"qty", 2}, {"amount", 80000}}}},
      {"total_uzs", 230000},
      {"paid_uzs", 200000},
      {"debt_uzs", 30000},
      {"footer", "Rahmat!"},
      {"qr", "ignored"}};
}

using tulpor::escpos::Encoding;

// Parses the content and renders it the way the server should, at `width` characters a line. If
// parsing gives the other alternative of the variant, `std::get` throws and the test fails.
std::string rendered(const json& content, std::size_t width, Encoding encoding) {
  auto parsed = tulpor::escpos::parse_thermal_content(content);
  return tulpor::escpos::render_thermal_receipt(std::get<tulpor::escpos::ThermalContent>(parsed),
                                                width, encoding);
}

// Holds one row of `print_jobs`. A missing reference or error reads as an empty string because the
// query coalesces them.
struct JobRow {
  std::string printer_id, kind, reference_id, status, error, created_by;
  std::int64_t bytes = 0;
};

class PrintersTest : public DemoClinicTest {
 protected:
  // A clinic of its own (owner token), so the default rules of one test do not meet another's.
  static std::string fresh_clinic(const std::string& name) {
    return clinic_->found_clinic(name + "@printers.uz", name + "-klinika");
  }

  // Sends a request with the given clinic token rather than one of the demo clinic's role tokens.
  static Reply owner(const std::string& token, verb method, const std::string& target,
                     const json& body = nullptr) {
    return call(port(), method, target, body, token);
  }

  // Returns the new printer's id. A reply other than 201 is recorded as a failure and gives an
  // empty string.
  static std::string create(const std::string& token, json body) {
    const auto r = owner(token, verb::post, kPrinters, body);
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body.value("id", "");
  }

  // Builds a LAN printer body at 127.0.0.1. Keys in `more` overwrite the base keys, so `{{"port",
  // 65536}}` replaces the port.
  static json lan(const std::string& name, std::uint16_t port, json more = json::object()) {
    json body = {
        {"name", name}, {"connection_type", "lan"}, {"ip_address", "127.0.0.1"}, {"port", port}};
    body.update(more);
    return body;
  }

  // Reads the job table straight from the store. Ordering by `created_at` and then `rowid` keeps
  // insertion order even when timestamps are equal, so `back()` is the latest job.
  static std::vector<JobRow> jobs() {
    auto c = open_store(clinic_->data_dir());
    auto s = c.prepare(
        "SELECT printer_id, kind, coalesce(reference_id, ''), status, coalesce(error, ''), "
        "created_by, bytes FROM print_jobs ORDER BY created_at, rowid");
    std::vector<JobRow> out;
    while (s.step())
      out.push_back({s.column_text(0), s.column_text(1), s.column_text(2), s.column_text(3),
                     s.column_text(4), s.column_text(5), s.column_int(6)});
    return out;
  }

  // Maps each printer's name to its default flag. This assumes names are unique within the clinic.
  static std::map<std::string, bool> defaults(const std::string& token) {
    std::map<std::string, bool> out;
    for (const auto& p : owner(token, verb::get, kPrinters).body)
      out[p["name"]] = p["is_default"];
    return out;
  }
};

TEST_F(PrintersTest, CrudKeepsOneDefaultPrinterPerPurpose) {
  const std::string t = fresh_clinic("crud");
  const std::string a = create(t, lan("Kassa A", 9100, {{"is_default", true}}));
  const auto listed = owner(t, verb::get, kPrinters);
  ASSERT_EQ(listed.status, 200u);
  ASSERT_EQ(listed.body.size(), 1u);
  // The full record shows what an omitted field becomes: 80 mm paper, purpose "receipt", CP1251,
  // both flags false, and null for the fields of other connection types.
  EXPECT_EQ(listed.body[0], (json{{"id", a},
                                  {"name", "Kassa A"},
                                  {"connection_type", "lan"},
                                  {"ip_address", "127.0.0.1"},
                                  {"port", 9100},
                                  {"usb_vendor_id", nullptr},
                                  {"usb_product_id", nullptr},
                                  {"bt_mac", nullptr},
                                  {"bt_name", nullptr},
                                  {"paper_width_mm", 80},
                                  {"is_default", true},
                                  {"is_active", true},
                                  {"location", nullptr},
                                  {"has_cutter", false},
                                  {"has_cash_drawer", false},
                                  {"purpose", "receipt"},
                                  {"preset_key", nullptr},
                                  {"encoding", "CP1251"}}));

  // A second default receipt printer takes the flag; a queue printer keeps its own.
  const std::string b = create(t, lan("Kassa B", 9101, {{"is_default", true}}));
  // A queue-purpose default does not compete with the receipt default, which is why Navbat keeps
  // its flag below.
  const std::string q = create(t, {{"name", "Navbat"},
                                   {"connection_type", "usb"},
                                   {"usb_vendor_id", "04b8"},
                                   {"usb_product_id", "0E15"},
                                   {"paper_width_mm", 58},
                                   {"purpose", "queue"},
                                   {"is_default", true}});
  EXPECT_EQ(defaults(t),
            (std::map<std::string, bool>{{"Kassa A", false}, {"Kassa B", true}, {"Navbat", true}}));
  EXPECT_EQ(owner(t, verb::get, kPrinters + "/default?purpose=receipt").body["id"], b);
  // With no purpose given, the default lookup answers for receipts.
  EXPECT_EQ(owner(t, verb::get, kPrinters + "/default").body["id"], b);
  EXPECT_EQ(owner(t, verb::get, kPrinters + "/default?purpose=queue").body["id"], q);
  // A purpose that has no default gives a null body, while an unknown purpose is a validation
  // error.
  EXPECT_EQ(owner(t, verb::get, kPrinters + "/default?purpose=report").body, nullptr);
  EXPECT_EQ(owner(t, verb::get, kPrinters + "/default?purpose=kitchen").status, 422u);

  // Updating: the flag moves back, other fields change, unknown ids are 404.
  const auto moved = owner(t, verb::patch, kPrinters + "/" + a,
                           {{"is_default", true}, {"location", "Qabulxona"}, {"port", 9200}});
  ASSERT_EQ(moved.status, 200u) << moved.body;
  EXPECT_EQ(moved.body["location"], "Qabulxona");
  EXPECT_EQ(moved.body["port"], 9200);
  EXPECT_EQ(defaults(t),
            (std::map<std::string, bool>{{"Kassa A", true}, {"Kassa B", false}, {"Navbat", true}}));
  EXPECT_EQ(owner(t, verb::patch, kPrinters + "/nope", {{"name", "X"}}).status, 404u);

  // Switched off: still listed, no longer the default that printing finds.
  ASSERT_EQ(owner(t, verb::patch, kPrinters + "/" + a, {{"is_active", false}}).status, 200u);
  const auto after = owner(t, verb::get, kPrinters).body;
  EXPECT_EQ(after.size(), 3u);
  EXPECT_EQ(owner(t, verb::get, kPrinters + "/default?purpose=receipt").body, nullptr);

  // Deleted: gone from the list and from every route.
  const auto removed = owner(t, verb::patch, kPrinters + "/" + b + "/delete", json::object());
  ASSERT_EQ(removed.status, 200u);
  EXPECT_EQ(removed.body, (json{{"ok", true}}));
  EXPECT_EQ(owner(t, verb::get, kPrinters).body.size(), 2u);
  EXPECT_EQ(owner(t, verb::patch, kPrinters + "/" + b + "/delete", json::object()).status, 404u);
  EXPECT_EQ(owner(t, verb::patch, kPrinters + "/" + b, {{"name", "Qayta"}}).status, 404u);
}

TEST_F(PrintersTest, ChangesNeedAnAdministrativeRoleAndStayInTheClinic) {
  // The printer is created by the demo clinic's administrator. Each listed role may read the list
  // but not create, update or delete.
  const std::string id = create(token("clinic_admin"), lan("Rol sinovi", 9100));
  for (const std::string role : {"receptionist", "cashier", "doctor"}) {
    EXPECT_EQ(as(role, verb::post, kPrinters, lan("Mumkin emas", 9100)).status, 403u) << role;
    EXPECT_EQ(as(role, verb::patch, kPrinters + "/" + id, {{"name", "X"}}).status, 403u) << role;
    EXPECT_EQ(as(role, verb::patch, kPrinters + "/" + id + "/delete", json::object()).status, 403u);
    EXPECT_EQ(as(role, verb::get, kPrinters).status, 200u) << role;
  }
  EXPECT_EQ(as("clinic_owner", verb::patch, kPrinters + "/" + id, {{"name", "Egasi"}}).status,
            200u);
  // With no token at all, the request gets 401 rather than 403.
  EXPECT_EQ(call(port(), verb::get, kPrinters, nullptr, {}).status, 401u);

  // Another clinic neither sees nor reaches the printer.
  const std::string other = fresh_clinic("isolation");
  // For another clinic the printer looks absent: its list is empty and its id gives 404, not 403.
  EXPECT_EQ(owner(other, verb::get, kPrinters).body, json::array());
  EXPECT_EQ(owner(other, verb::patch, kPrinters + "/" + id, {{"name", "Bizniki"}}).status, 404u);
  EXPECT_EQ(owner(other, verb::patch, kPrinters + "/" + id + "/delete", json::object()).status,
            404u);
  // Printing through another clinic's printer id is refused in the same way as an unknown printer.
  const auto print = owner(other, verb::post, kPrinters + "/print",
                           {{"printer_id", id}, {"kind", "other"}, {"content", json::object()}});
  EXPECT_EQ(print.status, 404u) << print.body;
  // The owner's rename is visible to the demo clinic's receptionist, so the printer was untouched
  // by the other clinic.
  bool found = false;
  for (const auto& p : as("receptionist", verb::get, kPrinters).body)
    found = found || (p["id"] == id && p["name"] == "Egasi");
  EXPECT_TRUE(found);
}

TEST_F(PrintersTest, BadBodiesAre422NamingTheFieldAndStoreNothing) {
  const std::string t = fresh_clinic("validation");
  struct Case {
    json body;
    std::string field;
  };
  // Each body breaks one rule. An octet above 255 or a space makes an invalid address. Ports must
  // be within 1 to 65535 and given as numbers. 72 mm is not an accepted width, while 58 and 80
  // pass elsewhere. A vendor id needs four hex digits ("04b8" passes). A Bluetooth MAC needs all
  // six pairs.
  const std::vector<Case> cases = {
      {json::object(), "name"},
      {{{"name", "X"}}, "connection_type"},
      {{{"name", "  "}, {"connection_type", "usb"}}, "name"},
      {{{"name", "X"}, {"connection_type", "wifi"}}, "connection_type"},
      {{{"name", "X"}, {"connection_type", "lan"}}, "ip_address"},
      {lan("X", 9100, {{"ip_address", "192.168.1.300"}}), "ip_address"},
      {lan("X", 9100, {{"ip_address", "kassa printer"}}), "ip_address"},
      {lan("X", 0), "port"},
      {lan("X", 9100, {{"port", 65536}}), "port"},
      {lan("X", 9100, {{"port", "9100"}}), "port"},
      {lan("X", 9100, {{"paper_width_mm", 72}}), "paper_width_mm"},
      {lan("X", 9100, {{"purpose", "kitchen"}}), "purpose"},
      {lan("X", 9100, {{"encoding", "latin1"}}), "encoding"},
      {lan("X", 9100, {{"is_default", "yes"}}), "is_default"},
      {{{"name", "X"}, {"connection_type", "usb"}, {"usb_vendor_id", "4b8"}}, "usb_vendor_id"},
      {{{"name", "X"}, {"connection_type", "bluetooth"}, {"bt_mac", "AA:BB"}}, "bt_mac"},
  };
  for (const auto& c : cases) {
    const auto r = owner(t, verb::post, kPrinters, c.body);
    EXPECT_EQ(r.status, 422u) << c.body;
    EXPECT_EQ(r.body["error"]["code"], "VALIDATION_ERROR") << c.body;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(c.field))
        << c.body << " -> " << r.body;
  }
  // A refused body stores nothing, so the clinic still has no printers.
  EXPECT_EQ(owner(t, verb::get, kPrinters).body, json::array());

  // What is accepted: a host name, a USB or Bluetooth printer without an address.
  create(t, lan("Nomli", 9100, {{"ip_address", "kassa-printer.local"}}));
  const std::string usb = create(t, {{"name", "USB"}, {"connection_type", "usb"}});
  create(t, {{"name", "BT"}, {"connection_type", "bluetooth"}, {"bt_mac", "AA:BB:CC:DD:EE:0F"}});

  // An update is checked as the record it makes: USB -> LAN needs an address.
  const auto switched = owner(t, verb::patch, kPrinters + "/" + usb, {{"connection_type", "lan"}});
  EXPECT_EQ(switched.status, 422u);
  EXPECT_TRUE(switched.body["error"]["details"]["fieldErrors"].contains("ip_address"));
  for (const auto& p : owner(t, verb::get, kPrinters).body) {
    if (p["id"] == usb) {
      EXPECT_EQ(p["connection_type"], "usb");
    }
  }
}

// The clinic's receipt appearance: saved whole by those who may edit the branding, read back by
// every desk through /auth/me; refused bodies and other roles change nothing.
TEST_F(PrintersTest, ReceiptSettingsAreSavedByAdministratorsOnly) {
  const std::string kSettings = "/api/v1/auth/clinic/receipt-settings";
  const std::string t = fresh_clinic("receipt-look");
  const json record = {{"paper_width", "58mm"},
                       {"font_family", "serif_georgia"},
                       {"font_size", 15},
                       {"font_weight", "medium"},
                       {"font_style", "italic"},
                       {"line_height", 1.6},
                       {"brand_name", "SHIFO NUR"},
                       {"slogan", "  "},
                       {"qr_text", "https://t.me/shifo"},
                       {"qr_enabled", true},
                       {"qr_size_mm", 30},
                       {"show_transaction_id", true},
                       {"show_doctor", true},
                       {"show_doctor_specialty", false},
                       {"show_cashier", true},
                       {"footer_note", "Rahmat!"}};
  json stored = record;
  stored["slogan"] = nullptr;  // blank text is stored as no slogan
  json sent = record;
  // An unknown key is dropped rather than refused, so the reply still equals `stored`, which lacks
  // it.
  sent["unknown"] = "dropped";
  const auto saved = owner(t, verb::patch, kSettings, sent);
  ASSERT_EQ(saved.status, 200u) << saved.body;
  EXPECT_EQ(saved.body["receipt_settings"], stored);
  EXPECT_EQ(owner(t, verb::get, "/api/v1/auth/me").body["clinic"]["receipt_settings"], stored);

  // Refused: a bad field, a missing one, another role; nothing changes.
  const auto with = [&](const char* key, json value) {
    json body = record;
    body[key] = std::move(value);
    return body;
  };
  json partial = record;
  partial.erase("footer_note");
  // Each body breaks one rule. The size and line height fall outside what 15 and 1.6 satisfy, the
  // font family is unknown, the brand name contains a control character, and the flag is a string.
  // The record is saved whole, so leaving out `footer_note` is an error, not a partial update.
  const std::vector<std::pair<json, std::string>> refusals = {
      {with("font_size", 30), "font_size"},
      {with("line_height", 0.5), "line_height"},
      {with("font_family", "comic_sans"), "font_family"},
      {with("brand_name", "A\x1bpB"), "brand_name"},
      {with("qr_enabled", "ha"), "qr_enabled"},
      {partial, "footer_note"},
  };
  for (const auto& [body, field] : refusals) {
    const auto r = owner(t, verb::patch, kSettings, body);
    EXPECT_EQ(r.status, 422u) << field;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(field)) << r.body;
  }
  for (const std::string role : {"receptionist", "cashier", "doctor"}) {
    EXPECT_EQ(as(role, verb::patch, kSettings, record).status, 403u) << role;
  }
  // After the refusals and the role checks, the stored record is unchanged.
  EXPECT_EQ(owner(t, verb::get, "/api/v1/auth/me").body["clinic"]["receipt_settings"], stored);

  // The demo clinic's administrator saves its own clinic's record, not the other one's.
  json admins = record;
  admins["brand_name"] = "DEMO";
  ASSERT_EQ(as("clinic_admin", verb::patch, kSettings, admins).status, 200u);
  EXPECT_EQ(as("receptionist", verb::get, "/api/v1/auth/me")
                .body["clinic"]["receipt_settings"]["brand_name"],
            "DEMO");
  EXPECT_EQ(owner(t, verb::get, "/api/v1/auth/me").body["clinic"]["receipt_settings"], stored);
}

TEST_F(PrintersTest, PrintSendsTheSharedRenderersBytesToTheNetworkPrinter) {
  const std::string t = fresh_clinic("printing");
  // Two loopback listeners stand in for network printers, and each one keeps the jobs it receives.
  FakeNetworkPrinter receipts, tickets;
  const std::string kassa =
      create(t, lan("Kassa", receipts.port(),
                    {{"is_default", true}, {"paper_width_mm", 58}, {"encoding", "UTF-8"}}));
  // The demo store is shared by the whole suite, so the job count is compared against the count
  // before this test.
  const auto before = jobs().size();

  const json content = sample_content();
  // With no `printer_id`, the server picks the clinic's default receipt printer.
  const auto r = owner(t, verb::post, kPrinters + "/print",
                       {{"kind", "receipt"}, {"reference_id", "tx-1"}, {"content", content}});
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.body["ok"], true);
  EXPECT_EQ(r.body["status"], "sent");
  ASSERT_TRUE(r.body["job_id"].is_string());
  const auto job = receipts.next_job();
  ASSERT_TRUE(job);
  EXPECT_EQ(*job, rendered(content, 32, Encoding::Utf8));  // 58 mm paper: 32 characters a line

  const auto recorded = jobs();
  ASSERT_EQ(recorded.size(), before + 1);
  EXPECT_EQ(recorded.back().printer_id, kassa);
  EXPECT_EQ(recorded.back().kind, "receipt");
  EXPECT_EQ(recorded.back().reference_id, "tx-1");
  EXPECT_EQ(recorded.back().status, "sent");
  // The recorded byte count equals the length of what the printer received.
  EXPECT_EQ(recorded.back().bytes, static_cast<std::int64_t>(job->size()));

  // A queue ticket without a queue printer goes to the receipt printer; once the clinic has a
  // default queue printer (80 mm), there.
  const json ticket = {{"header", "NAVBAT"}, {"title", "042"}, {"cut", false}};
  ASSERT_EQ(
      owner(t, verb::post, kPrinters + "/print", {{"kind", "queue_ticket"}, {"content", ticket}})
          .status,
      200u);
  // With no queue printer, the ticket falls back to the receipt printer and uses that printer's
  // 32-character width and UTF-8.
  EXPECT_EQ(receipts.next_job(), rendered(ticket, 32, Encoding::Utf8));
  // The queue printer sets neither width nor encoding, so it gets 80 mm (48 characters a line) and
  // CP1251.
  const std::string navbat =
      create(t, lan("Navbat", tickets.port(), {{"is_default", true}, {"purpose", "queue"}}));
  ASSERT_EQ(
      owner(t, verb::post, kPrinters + "/print", {{"kind", "queue_ticket"}, {"content", ticket}})
          .status,
      200u);
  EXPECT_EQ(tickets.next_job(), rendered(ticket, 48, Encoding::Cp1251));  // the default page

  // A named printer wins over the defaults; each printer gets its own character set.
  ASSERT_EQ(owner(t, verb::post, kPrinters + "/print",
                  {{"printer_id", navbat}, {"kind", "receipt"}, {"content", content}})
                .status,
            200u);
  const auto cp1251 = tickets.next_job();
  ASSERT_TRUE(cp1251);
  EXPECT_EQ(*cp1251, rendered(content, 48, Encoding::Cp1251));
  EXPECT_EQ(cp1251->substr(0, 5), std::string("\x1b\x40\x1b\x74\x2e", 5));
  // In the CP1251 output the Uzbek turned-comma letters appear as plain apostrophes.
  EXPECT_NE(cp1251->find("G'ulomov O'tkir"), std::string::npos);
  EXPECT_NE(cp1251->find("\xca\xe0\xf0\xe8\xec\xee\xe2"), std::string::npos);  // Каримов
  // After the encoding changes, the next job from the same content is rendered in CP866.
  ASSERT_EQ(owner(t, verb::patch, kPrinters + "/" + navbat, {{"encoding", "CP866"}}).status, 200u);
  ASSERT_EQ(owner(t, verb::post, kPrinters + "/print",
                  {{"printer_id", navbat}, {"kind", "receipt"}, {"content", content}})
                .status,
            200u);
  EXPECT_EQ(tickets.next_job(), rendered(content, 48, Encoding::Cp866));
  // Every job went where it was expected, with nothing left waiting on the receipt printer.
  EXPECT_EQ(receipts.waiting_jobs(), 0u);
}

TEST_F(PrintersTest, PrintedTextCannotCommandThePrinter) {
  // Any member may print; the text of a line must never reach the printer as a command. ESC p
  // (the cash drawer pulse), GS V (cut) and NUL are control characters, refused with the request
  // (422 naming content, nothing printed); a C1 CSI is dropped, the letters around it stay.
  FakeNetworkPrinter drawer_printer;
  const std::string id =
      create(token("clinic_owner"),
             lan("Kassa tortmasi", drawer_printer.port(),
                 {{"paper_width_mm", 58}, {"has_cash_drawer", true}, {"encoding", "UTF-8"}}));
  // Each line carries one control character, and each request is refused as a whole.
  for (const std::string& line :
       {std::string("Ochil\x1bp!"), std::string("\x1dVKarimov"), std::string("Ali\0!", 5)}) {
    const auto refused = as("nurse", verb::post, kPrinters + "/print",
                            {{"printer_id", id},
                             {"kind", "other"},
                             {"content", {{"lines", {{{"text", line}}}}, {"cut", false}}}});
    EXPECT_EQ(refused.status, 422u) << refused.body;
    EXPECT_TRUE(refused.body["error"]["details"]["fieldErrors"].contains("content"))
        << refused.body;
  }
  // Nothing reached the printer from the refused requests.
  EXPECT_EQ(drawer_printer.waiting_jobs(), 0u);
  // The same letters without the refused control characters are accepted. The item name also
  // carries the C1 character, which the checks below expect removed while the text around it
  // survives.
  const json content = json::parse(R"({
      "lines": [{"text": "Ochilp\u00fa!"}, {"text": "VКаримов"}],
      "items": [{"name": "G‘ulomov\u009b2J", "amount": 5}],
      "cut": false})");
  const auto r = as("nurse", verb::post, kPrinters + "/print",
                    {{"printer_id", id}, {"kind", "other"}, {"content", content}});
  ASSERT_EQ(r.status, 200u) << r.body;
  const auto job = drawer_printer.next_job();
  ASSERT_TRUE(job);
  EXPECT_EQ(job->find("\xC2\x9B"), std::string::npos);
  EXPECT_NE(job->find("Ochilp\xC3\xBA!\n"), std::string::npos);
  EXPECT_NE(job->find("V\xD0\x9A\xD0\xB0\xD1\x80\xD0\xB8\xD0\xBC\xD0\xBE\xD0\xB2\n"),
            std::string::npos);
  // The item row is laid out on the cleaned name: 10 code points, 21 spaces, "5".
  EXPECT_NE(job->find("G\xE2\x80\x98ulomov2J" + std::string(21, ' ') + "5\n"), std::string::npos);
}

TEST_F(PrintersTest, AnUnreachablePrinterFailsQuicklyWithAFailedJob) {
  const std::string t = fresh_clinic("unreachable");
  // Nothing listens on this port, so the connection is refused at once instead of waiting on a
  // timeout.
  const std::uint16_t closed = closed_loopback_port();
  const std::string id = create(t, lan("O'chiq", closed, {{"is_default", true}}));

  const auto r = owner(t, verb::post, kPrinters + "/print",
                       {{"kind", "receipt"}, {"content", sample_content()}});
  // The failure is a 502 whose message names the address and whose details carry the id of the
  // recorded job.
  ASSERT_EQ(r.status, 502u) << r.body;
  EXPECT_EQ(r.body["error"]["code"], "PRINTER_UNREACHABLE");
  const std::string address = "127.0.0.1:" + std::to_string(closed);
  EXPECT_NE(r.body["error"]["message"].get<std::string>().find(address), std::string::npos)
      << r.body;
  const std::string job_id = r.body["error"]["details"]["job_id"];
  EXPECT_FALSE(job_id.empty());

  // A failed job is still recorded, with its error text naming the address.
  const auto recorded = jobs();
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(recorded.back().printer_id, id);
  EXPECT_EQ(recorded.back().status, "failed");
  EXPECT_NE(recorded.back().error.find(address), std::string::npos) << recorded.back().error;
}

TEST_F(PrintersTest, PrintIsRefusedClearlyWithoutANetworkPrinter) {
  const std::string t = fresh_clinic("nolan");
  const json body = {{"kind", "receipt"}, {"content", sample_content()}};
  const auto before = jobs().size();
  // Checks that any refusal has an error status and a non-empty message, and hands the reply back
  // for further checks.
  const auto refused = [&](const json& request) {
    const auto r = owner(t, verb::post, kPrinters + "/print", request);
    EXPECT_GE(r.status, 400u) << r.body;
    EXPECT_FALSE(r.body["error"]["message"].get<std::string>().empty());
    return r;
  };

  EXPECT_EQ(refused(body).body["error"]["code"], "NO_NETWORK_PRINTER");
  // A default USB printer does not count, nor a switched-off LAN one, nor a LAN one that is
  // not the default.
  const std::string usb =
      create(t, {{"name", "USB"}, {"connection_type", "usb"}, {"is_default", true}});
  EXPECT_EQ(refused(body).body["error"]["code"], "NO_NETWORK_PRINTER");
  // The printer is created switched off and then made the default, and it is still refused.
  const std::string off = create(t, lan("O'chirilgan", 9100, {{"is_active", false}}));
  ASSERT_EQ(owner(t, verb::patch, kPrinters + "/" + off, {{"is_default", true}}).status, 200u);
  EXPECT_EQ(refused(body).body["error"]["code"], "NO_NETWORK_PRINTER");
  // A default LAN printer for reports is not used for a receipt, and the refusal changes to 409.
  create(t, lan("Oddiy", 9100, {{"purpose", "report"}, {"is_default", true}}));
  EXPECT_EQ(refused(body).status, 409u);

  // Named printers: unknown, USB, switched off.
  json named = body;
  named["printer_id"] = "no-such-printer";
  EXPECT_EQ(refused(named).status, 404u);
  named["printer_id"] = usb;
  EXPECT_EQ(refused(named).body["error"]["code"], "PRINTER_NOT_NETWORK");
  named["printer_id"] = off;
  EXPECT_EQ(refused(named).body["error"]["code"], "PRINTER_INACTIVE");

  // Bad requests name the field, the document's own fields by their path.
  struct Case {
    json request;
    std::string field;
  };
  // Errors inside the document are named by their path, for example "content.items[0].name" for a
  // numeric item name.
  const std::vector<Case> cases = {
      {{{"content", json::object()}}, "kind"},
      {{{"kind", "label"}, {"content", json::object()}}, "kind"},
      {{{"kind", "other"}}, "content"},
      {{{"kind", "other"}, {"content", "text"}}, "content"},
      {{{"kind", "other"}, {"content", {{"items", {{{"name", 5}, {"qty", 1}, {"amount", 1}}}}}}},
       "content.items[0].name"},
      {{{"kind", "other"}, {"content", {{"cut", "yes"}}}}, "content.cut"},
  };
  for (const auto& c : cases) {
    const auto r = refused(c.request);
    EXPECT_EQ(r.status, 422u) << c.request;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(c.field))
        << c.request << " -> " << r.body;
  }
  // None of the refusals in this test recorded a job.
  EXPECT_EQ(jobs().size(), before);
}

}  // namespace
}  // namespace tulpor::testing
