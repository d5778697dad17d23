#pragma once
// The retry drill, for tests: while it is on, every other commit of each writing connection is
// rolled back and fails with ErrorKind::Serialization, as if a concurrent transaction had won.
// Database::write then runs the piece of work again and the next commit goes through, so every
// write function runs twice and only its second run counts, on either engine. It shows whether a
// write function is safe to run again: the same answer, nothing left outside the store by the run
// that was rolled back. Off unless turned on (the server: TULPOR_STORE_RETRY_DRILL=1). Turn it on
// after the migrations (a migration is not run again).

namespace tulpor::db {

void set_retry_drill(bool on);
bool retry_drill();

}  // namespace tulpor::db
