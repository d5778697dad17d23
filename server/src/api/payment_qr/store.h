#pragma once
// QR invoices in the store. Every change is a conditional UPDATE on the pending state, so two
// requests that race (the page's "To‘lash" against the desk's "Bekor qilish") cannot both win;
// callers run these inside their own transaction.

#include <optional>
#include <string>

#include "api/payment_qr/invoice.h"

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::payment_qr {

// The clinic's invoice; nullopt for an unknown id or another clinic's invoice.
std::optional<Invoice> find_invoice(tulpor::db::Connection& c, const std::string& clinic_id,
                                    const std::string& id);
// The invoice whatever its clinic: only for the sandbox page, whose key is the unguessable id.
std::optional<Invoice> find_invoice_by_id(tulpor::db::Connection& c, const std::string& id);
std::optional<Invoice> find_by_idempotency_key(tulpor::db::Connection& c,
                                               const std::string& clinic_id,
                                               const std::string& key);

void insert_invoice(tulpor::db::Connection& c, const Invoice& invoice);

// A pending invoice whose expires_at has passed.
bool is_due(const Invoice& invoice, const std::string& now_iso);
// Stores "expired" for a due invoice (and updates `invoice`); true when it changed it.
bool expire_if_due(tulpor::db::Connection& c, Invoice& invoice);

enum class Outcome { Succeeded, Failed, Canceled };
// pending -> the outcome (paid_at for a success); false when the invoice was no longer pending.
// `invoice` is reloaded either way.
bool settle(tulpor::db::Connection& c, Invoice& invoice, Outcome outcome);

// Counts one wrong customer pass code; the kMaxPassAttempts-th fails the invoice. False when the
// invoice was no longer pending. `invoice` is reloaded.
bool count_wrong_pass(tulpor::db::Connection& c, Invoice& invoice);

}  // namespace tulpor::api::payment_qr
