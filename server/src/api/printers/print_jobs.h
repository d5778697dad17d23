#pragma once
// The record of every printout the server sends: "queued" before the bytes leave, then "sent" or
// "failed" with the reason. Each change is its own transaction.

#include <cstdint>
#include <optional>
#include <string>

#include "db/database.h"

namespace tulpor::api::printers {

struct NewJob {
  std::string clinic_id;
  std::string printer_id;
  std::string kind;
  std::optional<std::string> reference_id;
  std::int64_t bytes = 0;
  std::string author;
};

// Inside the caller's transaction; the job's id.
std::string insert_job(tulpor::db::Connection& c, const NewJob& job);

// Marks the job sent (error empty) or failed with `error`.
void finish_job(tulpor::db::Database& db, const std::string& job_id, const std::string& error);

}  // namespace tulpor::api::printers
