#pragma once
// Request bodies that go to a file instead of memory. Every other request keeps the 1 MiB limit
// of a JSON body (kMaxBodyBytes); a spool takes the few routes that receive files (the storage
// service's uploads) and gives them their own limit. The connection asks it once the request's
// header is in: a refusal is answered before any of the body is read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "http/error.h"
#include "http/router.h"

namespace tulpor::http {

// The file the current request's body was written to, for the handler of a spooled route (set
// by the dispatcher on the thread that runs the handler); empty for any other request.
const std::string& spooled_body_file();

class BodySpool {
 public:
  virtual ~BodySpool() = default;

  // Whether this request's body goes to a file.
  virtual bool handles(Verb method, std::string_view path) const = 0;
  // An early refusal (401, 403, 404, 422) judged from the header alone; nullopt: read the body.
  virtual std::optional<ApiError> admit(Verb method, std::string_view path,
                                        const Headers& headers) const = 0;
  // The most bytes a spooled body may have, and the answer to one that has more.
  virtual std::uint64_t max_body_bytes() const = 0;
  virtual ApiError too_large() const = 0;
  // A new file path to write a body to; the connection removes the file after the answer.
  virtual std::filesystem::path new_spool_file() const = 0;
};

}  // namespace tulpor::http
