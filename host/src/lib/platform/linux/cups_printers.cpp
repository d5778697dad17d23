// Printer access through CUPS: the queue list from the scheduler's CUPS-Get-Printers (in the
// order it answers), and one raw job per print over a connection opened and closed per call.
#include <cups/cups.h>

#include <memory>
#include <string>

#include "../../printers.h"
#include "../platform.h"

namespace tulpor::host::platform {

namespace {

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// A scheduler that accepts and then says nothing gives up the call after this long.
constexpr double kAnswerTimeoutSeconds = 10.0;

// A connection to the scheduler named by the CUPS configuration (CUPS_SERVER, client.conf); a
// request that gets no answer within kAnswerTimeoutSeconds fails instead of waiting for ever.
Http connect_scheduler() {
  Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000,
                         nullptr));
  if (http)
    httpSetTimeout(
        http.get(), kAnswerTimeoutSeconds, [](http_t*, void*) { return 0; }, nullptr);
  return http;
}

std::string call_failed(const char* call) {
  return std::string(call) + " failed: " + cupsLastErrorString();
}

// A job whose document did not arrive whole is cancelled (over a fresh connection: the one that
// failed may be unusable), so no half receipt waits in the queue to print later.
void cancel_job(const std::string& name, int job) {
  Http http = connect_scheduler();
  if (http)
    cupsCancelJob2(http.get(), name.c_str(), job, 0);
}

class CupsPrinters final : public PrinterAccess {
 public:
  std::vector<std::string> printer_names() override {
    std::vector<std::string> names;
    Http http = connect_scheduler();
    if (!http)
      return names;
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    // cupsDoRequest takes the request and frees it.
    Ipp response(cupsDoRequest(http.get(), request, "/"));
    if (!response)
      return names;
    for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a != nullptr;
         a = ippNextAttribute(response.get())) {
      const char* attribute = ippGetName(a);
      if (attribute != nullptr && std::string_view(attribute) == "printer-name") {
        const char* name = ippGetString(a, 0, nullptr);
        names.emplace_back(name != nullptr ? name : "");
      }
    }
    return names;
  }

  std::optional<std::string> print_raw(const std::string& name, std::string_view bytes,
                                       const std::string& document_name) override {
    Http http = connect_scheduler();
    if (!http)
      return std::string("httpConnect2 failed: ") + cupsServer();
    const int job = cupsCreateJob(http.get(), name.c_str(), document_name.c_str(), 0, nullptr);
    if (job == 0)
      return call_failed("cupsCreateJob");
    const auto failed = [&](const char* call) {
      std::string text = call_failed(call);
      http.reset();
      cancel_job(name, job);
      return text;
    };
    if (cupsStartDocument(http.get(), name.c_str(), job, document_name.c_str(), CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE)
      return failed("cupsStartDocument");
    // The whole stream in one write.
    if (cupsWriteRequestData(http.get(), bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE)
      return failed("cupsWriteRequestData");
    if (cupsFinishDocument(http.get(), name.c_str()) != IPP_STATUS_OK)
      return failed("cupsFinishDocument");
    return std::nullopt;
  }
};

}  // namespace

std::unique_ptr<PrinterAccess> system_printers() {
  return std::make_unique<CupsPrinters>();
}

}  // namespace tulpor::host::platform
