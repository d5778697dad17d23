/*
 * Records print jobs in two steps: insert_job adds a 'queued' row with a fresh id inside the
 * caller's transaction, before any bytes are sent, and finish_job later settles that row in a
 * write transaction of its own, stamping finished_at.
 */
#include "api/printers/print_jobs.h"

#include "auth/crypto.h"
#include "auth/service.h"

namespace tulpor::api::printers {

std::string insert_job(tulpor::db::Connection& c, const NewJob& job) {
  const std::string id = tulpor::auth::new_uuid();
  auto s = c.prepare(
      "INSERT INTO print_jobs (id, clinic_id, printer_id, kind, reference_id, status, bytes, "
      "created_by) VALUES (?1, ?2, ?3, ?4, ?5, 'queued', ?6, ?7)");
  s.bind(1, id).bind(2, job.clinic_id).bind(3, job.printer_id).bind(4, job.kind);
  // A job with no reference stores SQL NULL rather than an empty text.
  if (job.reference_id)
    s.bind(5, *job.reference_id);
  else
    s.bind_null(5);
  s.bind(6, job.bytes).bind(7, job.author);
  s.step();
  return id;
}

void finish_job(tulpor::db::Database& db, const std::string& job_id, const std::string& error) {
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    auto s =
        c.prepare("UPDATE print_jobs SET status = ?2, error = ?3, finished_at = ?4 WHERE id = ?1");
    // An empty error means success: status 'sent' with a NULL error. Any text gives 'failed' and
    // stores that text.
    s.bind(1, job_id).bind(2, error.empty() ? "sent" : "failed").bind(4, tulpor::auth::iso_now());
    if (error.empty())
      s.bind_null(3);
    else
      s.bind(3, error);
    s.step();
    tx.commit();
  });
}

}  // namespace tulpor::api::printers
