/*
 * Handles a print request. read_request checks the body and parses the thermal content. One write
 * transaction then picks the printer, either the named one or the clinic's default for the kind,
 * renders the ESC/POS bytes for its paper width and encoding, and inserts a queued job. Only after
 * that commit are the bytes sent, through a deferred response. The send callback records the
 * outcome with finish_job and then completes the request. If recording fails, the client gets an
 * internal error even when the printout went out.
 */
#include "api/printers/print_route.h"

#include <array>
#include <iostream>
#include <variant>

#include "api/body_fields.h"
#include "api/middleware.h"
#include "api/printers/print_jobs.h"
#include "api/printers/printer_store.h"
#include "db/database.h"
#include "http/dispatcher.h"
#include "http/error.h"
#include "printing/raw_printer_link.h"
#include "tulpor/escpos/receipt.h"
#include "tulpor/escpos/thermal_content.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api::printers {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// The accepted kinds are stored as the job's kind. queue_ticket also changes which default printer
// is tried first.
constexpr std::array<std::string_view, 5> kKinds = {"queue_ticket", "receipt", "lab_summary",
                                                    "rx_summary", "other"};

struct PrintRequest {
  std::optional<std::string> printer_id;
  std::string kind;
  std::optional<std::string> reference_id;
  tulpor::escpos::ThermalContent content;
};

PrintRequest read_request(const json& body) {
  BodyFields f(body);
  PrintRequest out;
  out.printer_id = f.text("printer_id", {.max = 100});
  // A missing kind is reported by BodyFields as required. An unknown kind gets the enum refusal
  // and leaves out.kind empty.
  if (const auto kind = f.text("kind", {.required = true})) {
    bool known = false;
    for (const auto k : kKinds)
      known = known || *kind == k;
    if (known)
      out.kind = *kind;
    else
      f.fail("kind", tulpor::validation::rule_message("enum"));
  }
  out.reference_id = f.text("reference_id", {.max = 200});
  // A parser error at path P is reported under the key "content.P", so the refusal names the exact
  // part of the document.
  if (const auto content = f.value("content", true)) {
    if (!content->is_object()) {
      f.fail("content", tulpor::validation::rule_message("object"));
    } else {
      auto parsed = tulpor::escpos::parse_thermal_content(*content);
      if (const auto* error = std::get_if<tulpor::escpos::ContentError>(&parsed)) {
        const std::string key = "content." + error->path;
        f.fail(key.c_str(), tulpor::validation::rule_message(error->expected));
      } else {
        out.content = std::get<tulpor::escpos::ThermalContent>(std::move(parsed));
      }
    }
  }
  f.done();
  return out;
}

// A null ip_address fails the is_string test, so a LAN printer without an address never counts as
// a network printer.
bool is_network_printer(const json& printer) {
  return printer.at("is_active").get<bool>() && printer.at("connection_type") == "lan" &&
         printer.at("ip_address").is_string();
}

// The printer named in the request, which must be an active LAN printer with an address.
json named_printer(tulpor::db::Connection& c, const std::string& clinic, const std::string& id) {
  auto printer = load_printer(c, clinic, id);
  if (!printer)
    throw ApiError(404, "PRINTER_NOT_FOUND", "Printer topilmadi");
  // Inactivity is checked on its own first so that it gets its own code, PRINTER_INACTIVE, instead
  // of falling into PRINTER_NOT_NETWORK.
  if (!printer->at("is_active").get<bool>())
    throw ApiError(409, "PRINTER_INACTIVE", "Printer o'chirilgan: avval uni yoqing");
  if (!is_network_printer(*printer))
    throw ApiError(409, "PRINTER_NOT_NETWORK",
                   "Server faqat tarmoq (LAN) printeriga IP manzil orqali chop eta oladi");
  return *printer;
}

// The clinic's default network printer for the kind: queue tickets go to the default queue
// printer, else to the default receipt printer; everything else to the receipt printer.
json default_network_printer(tulpor::db::Connection& c, const std::string& clinic,
                             const std::string& kind) {
  // For queue_ticket the list is ["queue", "receipt"]. A default queue printer that is missing or
  // not on the network is skipped, and the default receipt printer is tried next. Every other kind
  // tries only "receipt".
  std::vector<std::string> purposes;
  if (kind == "queue_ticket")
    purposes.emplace_back("queue");
  purposes.emplace_back("receipt");
  for (const auto& purpose : purposes) {
    auto printer = default_printer(c, clinic, purpose);
    if (printer && is_network_printer(*printer))
      return *printer;
  }
  throw ApiError(409, "NO_NETWORK_PRINTER",
                 "Klinikada asosiy tarmoq (LAN) printeri sozlanmagan. Printer sozlamalarida LAN "
                 "printerni asosiy qilib belgilang");
}

std::string address_of(const json& printer) {
  return printer.at("ip_address").get<std::string>() + ":" +
         std::to_string(printer.at("port").get<std::int64_t>());
}

Response failure_response(const tulpor::printing::SendFailure& failure, const std::string& address,
                          const std::string& job_id, std::string& stored_error) {
  const bool connect = failure.stage == "connect";
  const std::string message = connect ? "Printerga ulanib bo'lmadi: " + address
                                      : "Printerga ma'lumot yuborib bo'lmadi: " + address;
  stored_error = message + " (" + failure.reason + ")";
  return tulpor::http::error_response(
      ApiError(502, connect ? "PRINTER_UNREACHABLE" : "PRINTER_WRITE_FAILED", message,
               json{{"job_id", job_id}, {"address", address}}));
}

}  // namespace

Response print(Services& services, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  PrintRequest request = read_request(ctx.body);
  // This check comes after read_request, so an invalid body is refused before the missing link is
  // reported.
  if (!services.printer_link)
    throw ApiError(503, "PRINTING_UNAVAILABLE", "Serverda tarmoq orqali chop etish yoqilmagan");

  struct Prepared {
    std::string job_id;
    std::string host;
    std::uint16_t port = 0;
    std::string address;
    std::string bytes;
  };
  // Printer choice, rendering and the job insert share one transaction, so a refused printer
  // leaves no job row behind.
  const Prepared job = services.db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const json printer = request.printer_id ? named_printer(c, clinic, *request.printer_id)
                                            : default_network_printer(c, clinic, request.kind);
    const std::size_t width =
        tulpor::escpos::line_width(std::to_string(printer.at("paper_width_mm").get<int>()));
    Prepared out;
    // The printer's character set; a stored value the renderer does not know prints as UTF-8.
    const auto encoding = tulpor::escpos::encoding_named(printer.at("encoding").get<std::string>())
                              .value_or(tulpor::escpos::Encoding::Utf8);
    out.bytes = tulpor::escpos::render_thermal_receipt(request.content, width, encoding);
    out.host = printer.at("ip_address").get<std::string>();
    // apply_printer_body limits a stored port to 1..65535, so the narrowing cast fits for any port
    // set through it.
    out.port = static_cast<std::uint16_t>(printer.at("port").get<int>());
    out.address = address_of(printer);
    out.job_id = insert_job(c, {.clinic_id = clinic,
                                .printer_id = printer.at("id").get<std::string>(),
                                .kind = request.kind,
                                .reference_id = request.reference_id,
                                .bytes = static_cast<std::int64_t>(out.bytes.size()),
                                .author = who.user_id});
    tx.commit();
    return out;
  });

  // The request's stack frame is gone when the callbacks run. That is why job is captured by value
  // and only the long-lived services by reference.
  return Response::deferred([&services, job](tulpor::http::Completion complete) {
    services.printer_link->send(
        job.host, job.port, job.bytes,
        [&db = services.db, job, complete](std::optional<tulpor::printing::SendFailure> failure) {
          std::string error;
          Response answer =
              failure ? failure_response(*failure, job.address, job.job_id, error)
                      : Response::json({{"ok", true}, {"job_id", job.job_id}, {"status", "sent"}});
          // A failure to record the outcome is logged and replaces the answer with an internal
          // error. Either way, complete is called exactly once.
          try {
            finish_job(db, job.job_id, error);
          } catch (const std::exception& e) {
            std::cerr << "tulpor-server: recording print job " << job.job_id
                      << " failed: " << e.what() << std::endl;
            answer = tulpor::http::error_response(ApiError::internal());
          }
          // A failed send is also logged with the full stored error, including the low-level
          // reason.
          if (failure) {
            std::cerr << "tulpor-server: print job " << job.job_id << " failed: " << error
                      << std::endl;
          }
          complete(std::move(answer));
        });
  });
}

}  // namespace tulpor::api::printers
