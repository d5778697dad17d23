/*
 * Starts the server binary as a child process for the tests. run_server runs one command with
 * stdin, stdout and stderr sent to files in a temporary folder, then returns its exit code and
 * output. ServerProcess starts a listening server on port 0 and learns the port from the first
 * stdout line, read through a pipe it keeps open for later output. On a PostgreSQL run both add a
 * --database-url derived from the data folder unless the caller named one. stop, the destructor
 * and run_server reap the child, and stop sets pid_ to -1 so later calls do nothing.
 */
#include "server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "test_database.h"

namespace tulpor::testing {

namespace fs = std::filesystem;
using namespace std::chrono;

TempDir::TempDir() {
  std::random_device rd;
  // The process id plus a random number keeps apart the folders of parallel test processes and of
  // several instances within one process.
  path_ = fs::temp_directory_path() /
          ("tulpor-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

namespace {

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool names_database(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--database-url" || a.starts_with("--database-url="))
      return true;
  return false;
}

// The pointers point into the strings of args, so args must outlive the returned vector and the
// execv call; the trailing null ends argv as execv requires.
std::vector<char*> argv_of(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Reads what is available from fd until `done` says so or the deadline passes.
template <typename Done>
void read_until(int fd, std::string& out, steady_clock::time_point deadline, Done done) {
  char buf[4096];
  while (!done(out)) {
    // The time left is recomputed on each round, so many small reads still stop at the deadline.
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0)
      return;
    pollfd p{fd, POLLIN, 0};
    // A poll timeout or error, end of file (the writer closed) or a read error ends the loop,
    // keeping what was already read.
    if (::poll(&p, 1, static_cast<int>(left)) <= 0)
      return;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0)
      return;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

std::optional<int> wait_exit(pid_t pid, milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status))
        return WEXITSTATUS(status);
      // A death by signal gives the negative signal number, for example -9 for SIGKILL, so it
      // never looks like an exit status.
      return -WTERMSIG(status);
    }
    // A waitpid error, such as a child already reaped, gives nullopt just as a timeout does.
    if (r < 0 || steady_clock::now() >= deadline)
      return std::nullopt;
    std::this_thread::sleep_for(milliseconds(10));
  }
}

}  // namespace

RunResult run_server(const std::vector<std::string>& args_in, seconds timeout,
                     const std::string& input) {
  TempDir tmp;
  const fs::path out_file = tmp.path() / "out", err_file = tmp.path() / "err";
  const fs::path in_file = tmp.path() / "in";
  std::ofstream(in_file, std::ios::binary) << input;
  std::vector<std::string> args = {TULPOR_SERVER_BINARY};
  args.insert(args.end(), args_in.begin(), args_in.end());
  // On a PostgreSQL run a command on a data folder works on that folder's database.
  if (on_postgres() && !names_database(args_in))
    for (std::size_t i = 1; i + 1 < args.size(); ++i)
      if (args[i] == "--data-dir") {
        // The URL is built from the value after --data-dir; starting at 1 skips the binary path,
        // and i + 1 < size guarantees that value exists.
        args.push_back("--database-url");
        args.push_back(database_url(args[i + 1]));
        break;
      }
  // In the child the three files replace stdin, stdout and stderr; exit code 127 means execv
  // failed.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = ::open(in_file.c_str(), O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    auto argv = argv_of(args);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  RunResult result;
  // After a timeout the child is killed, exit_code keeps RunResult's default, and the output
  // written so far is still returned.
  auto code = wait_exit(pid, timeout);
  if (!code) {
    ::kill(pid, SIGKILL);
    wait_exit(pid, seconds(5));
  } else {
    result.exit_code = *code;
  }
  result.out = read_all(out_file);
  result.err = read_all(err_file);
  return result;
}

ServerProcess::ServerProcess(const fs::path& data_dir, std::vector<std::string> extra,
                             const Environment& env) {
  stderr_file_ = data_dir.parent_path() / (data_dir.filename().string() + "-stderr-" +
                                           std::to_string(std::random_device{}()) + ".log");
  int out_pipe[2];
  if (::pipe(out_pipe) != 0)
    throw std::runtime_error("pipe failed");
  std::vector<std::string> args = {TULPOR_SERVER_BINARY, "--port", "0", "--data-dir",
                                   data_dir.string()};
  if (on_postgres() && !names_database(extra)) {
    args.push_back("--database-url");
    args.push_back(database_url(data_dir));
  }
  args.insert(args.end(), extra.begin(), extra.end());
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(out_pipe[0]);
    ::dup2(out_pipe[1], 1);
    const int err = ::open(stderr_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    for (const auto& [name, value] : env)
      ::setenv(name.c_str(), value.c_str(), 1);
    auto argv = argv_of(args);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  // The read end stays open in out_fd_ so that stdout_after_exit can collect output written after
  // the announcement.
  out_fd_ = out_pipe[0];
  std::string out;
  // A --demo start hashes a password per demo account before it listens; on a loaded machine
  // that takes many seconds, so the limit only guards against a server that never announces.
  read_until(out_pipe[0], out, steady_clock::now() + seconds(45),
             [](const std::string& s) { return s.find('\n') != std::string::npos; });
  line_ = out.substr(0, out.find('\n'));
  // Keeps any bytes after the first line that arrived in the same read.
  out_rest_ = out.substr(std::min(out.size(), line_.size() + 1));
  const std::string prefix = "tulpor-server: listening on http://127.0.0.1:";
  // A prefix read without its newline before the deadline also fails.
  if (!line_.starts_with(prefix) || out.find('\n') == std::string::npos) {
    stop(SIGKILL);
    throw std::runtime_error("server did not announce its port; stdout: '" + out +
                             "' stderr: " + stderr_text());
  }
  port_ = static_cast<std::uint16_t>(std::stoi(line_.substr(prefix.size())));
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0)
    stop(SIGKILL);
  if (out_fd_ >= 0)
    ::close(out_fd_);
  std::error_code ec;
  fs::remove(stderr_file_, ec);
}

std::optional<int> ServerProcess::stop(int signal, milliseconds timeout) {
  if (pid_ <= 0)
    return std::nullopt;
  // A signal of 0 sends nothing and only waits for an exit already under way.
  if (signal != 0)
    ::kill(pid_, signal);
  // A child that does not exit in time is killed and reaped, yet nullopt is returned.
  auto code = wait_exit(pid_, timeout);
  if (!code) {
    ::kill(pid_, SIGKILL);
    wait_exit(pid_, seconds(5));
  }
  pid_ = -1;
  return code;
}

bool ServerProcess::running() {
  if (pid_ <= 0)
    return false;
  int status = 0;
  return ::waitpid(pid_, &status, WNOHANG) == 0;
}

std::string ServerProcess::stdout_after_exit() {
  if (out_fd_ >= 0) {
    // The predicate never holds, so reading runs until end of file or for 10 seconds.
    read_until(out_fd_, out_rest_, steady_clock::now() + seconds(10),
               [](const std::string&) { return false; });
    ::close(out_fd_);
    out_fd_ = -1;
  }
  return out_rest_;
}

std::string ServerProcess::stderr_text() const {
  return read_all(stderr_file_);
}

}  // namespace tulpor::testing
