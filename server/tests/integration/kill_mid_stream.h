#pragma once
// A crash in the middle of client traffic: several client threads send requests one after
// another while the server is killed with SIGKILL.

#include <functional>

#include "server_process.h"

namespace tulpor::testing {

// Starts `streams` threads; stream n calls step(n, i) for i = 0, 1, … until a step returns false
// (the server refused it) or throws (the server is gone). Once `answered_before_kill` steps have
// returned true over all streams, the server is killed with SIGKILL; returns after every thread
// has ended. A stream that ended before the kill fails the test. `step` records what was answered
// itself (under its own lock): those are the operations that must survive the restart.
void kill_mid_stream(ServerProcess& server, int streams, int answered_before_kill,
                     const std::function<bool(int n, int i)>& step);

}  // namespace tulpor::testing
