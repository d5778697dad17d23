#pragma once
// Starts the real tulpor-server on a free port (--port 0) and learns the port from its one
// "listening on" line on stdout. Standard error goes to a file the test can read (access log).

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tulpor::testing {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int exit_code = -1;  // -1: killed by a signal or timed out
  std::string out;
  std::string err;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs the binary to its end with the given arguments (for --help, bad flags, failing starts,
// commands); `input` is its standard input. On a PostgreSQL run (test_database.h) a --data-dir
// without a --database-url gets that folder's database.
RunResult run_server(const std::vector<std::string>& args,
                     std::chrono::seconds timeout = std::chrono::seconds(10),
                     const std::string& input = {});

class ServerProcess {
 public:
  // Starts `tulpor-server --port 0 --data-dir <data_dir> <extra...>`; throws when it does not
  // announce a port within the timeout. On a PostgreSQL run (test_database.h) the server gets
  // `--database-url` of the folder's own database unless `extra` names one.
  // `env` adds variables to the server's environment.
  explicit ServerProcess(const std::filesystem::path& data_dir, std::vector<std::string> extra = {},
                         const Environment& env = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  std::uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::string& listening_line() const { return line_; }
  // Sends the signal (0: none, only wait) and waits (up to timeout) for the exit; the exit status,
  // or nullopt.
  std::optional<int> stop(int signal, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Everything written to standard error so far.
  std::string stderr_text() const;
  // Everything written to standard output after the listening line, read to its end: call it
  // after stop().
  std::string stdout_after_exit();
  bool running();

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::string line_;
  std::filesystem::path stderr_file_;
  int out_fd_ = -1;
  std::string out_rest_;
};

}  // namespace tulpor::testing
