/*
 * Serves HTTP/1.1 connections. Server accepts each socket on a strand of its own and gives it a
 * Session. The session gathers and checks the request head, then either reads the body into memory
 * or writes it to a spool file. It hands the request to the dispatcher and writes the answer back
 * on its strand before it reads the next request. Each session registers in the server's map so a
 * stop can reach it. begin_stop closes the acceptor and notifies the live sessions; poll_stopped
 * then checks every 20 ms until no session or upgraded connection remains, first interrupting the
 * work and finally exiting once its deadlines pass.
 */
#include "http/server.h"

#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "http/framing.h"
#include "http/query.h"

namespace tulpor::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Bytes prepared in buffer_ for each read while the head is gathered; a longer head takes several
// reads.
constexpr std::size_t kReadChunk = 8 * 1024;

// A body written to disk (http/body_spool.h), removed with the last owner: the session while it
// reads, then the answer's completion until the answer is written.
class SpoolFile {
 public:
  explicit SpoolFile(std::filesystem::path path) : path_(std::move(path)) {}
  // Errors are swallowed through the error_code overload, so a file that is already gone does not
  // make the destructor throw.
  ~SpoolFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  // Not copyable, so exactly one object removes the path; owners share it through shared_ptr
  // instead.
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Each pending asynchronous operation captures a shared_ptr to the session, so the session lives
// while any read or write is outstanding. Once nothing holds it, it is destroyed and deregisters
// from the server.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket&& socket, Server& server) : stream_(std::move(socket)), server_(server) {
    boost::system::error_code ec;
    // If the peer is already gone, the error is ignored and remote_ stays empty.
    const auto ep = stream_.socket().remote_endpoint(ec);
    if (!ec)
      remote_ = ep.address().to_string();
  }
  // Erases by raw pointer, because weak_from_this has already expired inside the destructor.
  ~Session() { server_.remove_session(this); }

  void start() {
    // Registers before the first read, so a stop that begins now still finds this session; the
    // first read is dispatched onto the session's strand, where all of its handlers run.
    server_.add_session(this, weak_from_this());
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->do_read(); });
  }

  // Called (on the session's strand) when the server begins to stop: an idle connection is
  // closed now; a busy one finishes its request with "Connection: close".
  void on_server_stop() {
    if (lingering_)
      return;  // already closing, with its own short deadline
    // Idle with nothing buffered means the connection is between requests, so closing it loses
    // nothing. Bytes of a partial head count as busy. A busy session keeps going under a shortened
    // deadline, and its answer leaves with keep-alive off.
    if (idle_ && buffer_.size() == 0) {
      boost::system::error_code ec;
      stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
      stream_.socket().close(ec);
    } else {
      stream_.expires_after(kShutdownGrace);
    }
  }

  auto executor() { return stream_.get_executor(); }

 private:
  void do_read() {
    // While stopping, requests already in buffer_ (pipelined) are still answered; only an empty
    // buffer closes the connection.
    if (server_.stopping() && buffer_.size() == 0)
      return close();
    file_parser_.reset();
    spool_file_.reset();
    // Each request gets a fresh parser, and the state of any earlier spooled body is dropped
    // first.
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    // Checked by hand once the header is in (boost::none would compare as "less than any length"
    // in Beast 1.74 and reject every Content-Length).
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    // idle_ stays true until the whole head is in, so on_server_stop relies on buffer_ being empty
    // to tell "between requests" from "head half received".
    idle_ = true;
    head_checked_ = 0;
    stream_.expires_after(server_.stopping() ? kShutdownGrace : kRequestTimeout);
    read_head();
  }

  // The header is gathered whole before it is parsed, so its raw lines can be checked too
  // (http/framing.h); what follows it stays in buffer_ for the body or the next request.
  void read_head() {
    const auto data = buffer_.data();
    const std::string_view bytes(static_cast<const char*>(data.data()), data.size());
    // The whole buffered region is passed on each call; head_checked_ lets read_request_head skip
    // bytes it has already checked.
    const HeadRead head = read_request_head(bytes, *parser_, kMaxHeaderBytes, &head_checked_);
    switch (head.status) {
      case HeadStatus::complete:
        // Only the head is consumed; any body bytes or pipelined requests behind it stay in
        // buffer_.
        buffer_.consume(head.used);
        return on_header({});
      case HeadStatus::too_large:
        idle_ = false;
        return reply_error(ApiError(431, "HEADERS_TOO_LARGE", messages::kHeadersTooLarge));
      case HeadStatus::refused:
        idle_ = false;
        return reply_error(ApiError::bad_request());
      case HeadStatus::incomplete:
        break;
    }
    stream_.async_read_some(buffer_.prepare(kReadChunk),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              // Bytes are committed before the error check so that nothing read is
                              // lost, and an error then goes to on_read_error.
                              self->buffer_.commit(n);
                              if (ec) {
                                self->idle_ = false;
                                return self->on_read_error(ec);
                              }
                              self->read_head();
                            });
  }

  void on_header(beast::error_code ec) {
    idle_ = false;
    // started_ is the start of the request's duration in the access log, measured from the
    // complete head.
    started_ = Clock::now();
    if (ec)
      return on_read_error(ec);
    auto& req = parser_->get();
    // Spool routes are chosen by method and by the path without its query.
    if (const auto* spool = server_.body_spool();
        spool && spool->handles(req.method(), split_target(req.target()).path)) {
      return spool_body(*spool);
    }
    // The declared length is checked by hand here because body_limit was set to the maximum. For
    // example, a Content-Length one byte over kMaxBodyBytes is answered with 413 before any body
    // byte is read.
    if (auto length = parser_->content_length(); length && *length > kMaxBodyBytes) {
      return reply_error(ApiError::payload_too_large(kMaxBodyBytes));
    }
    // From here the parser enforces the limit for chunked bodies, which report body_limit through
    // on_read_error.
    parser_->body_limit(kMaxBodyBytes);  // chunked bodies
    // A request without a body (a typical GET) is already done and goes straight to the handler.
    if (parser_->is_done())
      return handle();
    continue_then(req, [](Session& self) { self.read_body(); });
  }

  // Answers "Expect: 100-continue" when the request asks for it, then goes on with `next`.
  void continue_then(const bhttp::request_header<>& req, void (*next)(Session&)) {
    // A missing Expect header reads as empty, so the request simply goes on.
    if (!beast::iequals(req[bhttp::field::expect], "100-continue"))
      return next(*this);
    // The interim response lives on the heap and is captured in the callback, so it survives until
    // the write completes; a failed write closes the connection.
    auto cont = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_,
                                                                     req.version());
    bhttp::async_write(stream_, *cont,
                       [self = shared_from_this(), cont, next](beast::error_code wec, std::size_t) {
                         if (wec)
                           return self->close();
                         next(*self);
                       });
  }

  // A body of the spool's routes: judged from the header first, then written to a file under the
  // spool's own limit, a chunk at a time (each chunk restarts the idle deadline).
  void spool_body(const BodySpool& spool) {
    auto& req = parser_->get();
    const auto path = split_target(req.target()).path;
    // admit may refuse from the header alone, before any body byte is accepted.
    if (auto refusal = spool.admit(req.method(), path, req.base()))
      return reply_error(*refusal);
    if (auto length = parser_->content_length(); length && *length > spool.max_body_bytes())
      return reply_error(spool.too_large());
    spool_file_ = std::make_shared<SpoolFile>(spool.new_spool_file());
    // Moving the parser keeps the parsed header. With parser_ reset, reply_error finds the header
    // in file_parser_.
    file_parser_.emplace(std::move(*parser_));
    parser_.reset();
    file_parser_->body_limit(spool.max_body_bytes());
    beast::error_code ec;
    // write_new fails when the file already exists; that failure, like any other open error, is
    // logged and answered with 500.
    file_parser_->get().body().open(spool_file_->path().c_str(), beast::file_mode::write_new, ec);
    if (ec) {
      std::cerr << "tulpor-server: cannot write an upload: " << ec.message() << std::endl;
      return reply_error(ApiError::internal());
    }
    if (file_parser_->is_done())
      return handle_spooled();
    continue_then(file_parser_->get().base(), [](Session& self) { self.read_spooled(); });
  }

  void read_spooled() {
    // Each chunk restarts the deadline, so a large upload is limited per chunk, not as a whole.
    stream_.expires_after(kRequestTimeout);
    bhttp::async_read_some(stream_, buffer_, *file_parser_,
                           [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             // Going over the spool's own limit gets the spool's answer rather
                             // than the generic 413.
                             if (ec == bhttp::error::body_limit)
                               return self->reply_error(self->server_.body_spool()->too_large());
                             if (ec)
                               return self->on_read_error(ec);
                             if (self->file_parser_->is_done())
                               return self->handle_spooled();
                             self->read_spooled();
                           });
  }

  void handle_spooled() {
    auto message = file_parser_->release();
    // The file is closed before its path reaches the dispatcher, and only the header is kept as
    // the request; the body is read from the file.
    message.body().close();
    file_parser_.reset();
    auto req = std::make_shared<const BeastRequest>(std::move(message.base()));
    log_method_ = std::string(req->method_string());
    log_target_ = std::string(req->target());
    // The completion owns the spool file, so the file outlives the dispatcher's use of its path
    // and is removed once the completion's copies are gone.
    auto file = std::move(spool_file_);
    server_.dispatcher().handle_async(
        req, remote_,
        [self = shared_from_this(), file](BeastResponse res) {
          // The completion may run on any thread; the write is dispatched back onto the session's
          // strand.
          asio::dispatch(self->stream_.get_executor(),
                         [self, file, res = std::move(res)]() mutable {
                           // While the server stops, keep-alive is turned off, so write ends with
                           // linger_close instead of reading another request.
                           if (self->server_.stopping())
                             res.keep_alive(false);
                           self->write(std::move(res));
                         });
        },
        file->path().string());
  }

  void read_body() {
    bhttp::async_read(stream_, buffer_, *parser_,
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec)
                          return self->on_read_error(ec);
                        self->handle();
                      });
  }

  void on_read_error(beast::error_code ec) {
    // Disconnects, timeouts and cancellations close without an answer, since the client could not
    // read one.
    if (ec == bhttp::error::end_of_stream || ec == asio::error::operation_aborted ||
        ec == beast::error::timeout || ec == asio::error::connection_reset ||
        ec == asio::error::eof || ec == bhttp::error::partial_message ||
        ec == asio::error::bad_descriptor) {
      return close();
    }
    // Reached when a chunked body passes kMaxBodyBytes.
    if (ec == bhttp::error::body_limit) {
      return reply_error(ApiError::payload_too_large(kMaxBodyBytes));
    }
    if (ec == bhttp::error::header_limit) {
      return reply_error(ApiError(431, "HEADERS_TOO_LARGE", messages::kHeadersTooLarge));
    }
    return reply_error(ApiError::bad_request());
  }

  // A deferred answer (a route waiting on a network printer) comes back from another thread;
  // it is written on this session's strand, and no thread waits for it meanwhile.
  void handle() {
    // A WebSocket upgrade for the handler's path leaves for the handler; anything else there
    // (a plain GET, an upgrade while stopping) is an ordinary request.
    if (auto* upgrade = server_.upgrade_handler();
        upgrade && !server_.stopping() && beast::websocket::is_upgrade(parser_->get())) {
      const auto path = split_target(parser_->get().target()).path;
      // The query is dropped before the handler's paths are compared.
      if (upgrade->handles(path)) {
        // Logged by path only: the query may carry keys.
        server_.log().write(parser_->get().method_string(), path, 101, 0, Clock::now() - started_);
        // The stream leaves the session; with no operation pending, the session is then destroyed
        // and deregisters.
        upgrade->take(std::move(stream_), parser_->release(), remote_);
        return;
      }
    }
    auto req = std::make_shared<const BeastRequest>(parser_->release());
    log_method_ = std::string(req->method_string());
    log_target_ = std::string(req->target());
    // Same path as a spooled request: the completion may come from another thread and is
    // dispatched back onto the strand.
    server_.dispatcher().handle_async(req, remote_, [self = shared_from_this()](BeastResponse res) {
      asio::dispatch(self->stream_.get_executor(), [self, res = std::move(res)]() mutable {
        if (self->server_.stopping())
          res.keep_alive(false);
        self->write(std::move(res));
      });
    });
  }

  // An answer for a request that could not be read completely; the connection closes after it.
  void reply_error(const ApiError& error) {
    // The header is in whichever parser still holds it (parser_, or file_parser_ after spooling);
    // with neither, there is no header to log.
    const bhttp::request_header<>* head = parser_        ? &parser_->get().base()
                                          : file_parser_ ? &file_parser_->get().base()
                                                         : nullptr;
    // A version of 0 falls back to 11, that is, HTTP/1.1.
    const unsigned version = head && head->version() ? head->version() : 11;
    if (head) {
      log_method_ = std::string(head->method_string());
      log_target_ = std::string(head->target());
    }
    write(server_.dispatcher().transport_error(error, head, version));
  }

  void write(BeastResponse&& res) {
    // The response lives on the heap and is captured by the callback, so it stays alive for the
    // whole asynchronous write.
    auto response = std::make_shared<BeastResponse>(std::move(res));
    const bool keep_alive = response->keep_alive();
    stream_.expires_after(kRequestTimeout);
    bhttp::async_write(
        stream_, *response,
        [self = shared_from_this(), response, keep_alive](beast::error_code ec, std::size_t) {
          // Logged after the write, with the time measured from the complete head.
          self->server_.log().write(self->log_method_, self->log_target_, response->result_int(),
                                    response->body().size(), Clock::now() - self->started_);
          if (ec)
            return self->close();
          if (!keep_alive)
            return self->linger_close();
          // Keep-alive: the next request on this connection is read, possibly one already
          // buffered.
          self->do_read();
        });
  }

  // Sends FIN and reads what the client still sends (bounded), so an unread request body does not
  // turn the close into a reset that destroys the answer before the client reads it.
  void linger_close() {
    boost::system::error_code ec;
    // Closes only the sending side; if the shutdown fails, the connection is closed outright.
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (ec)
      return close();
    lingering_ = true;
    // The drain is bounded to two seconds, and on_server_stop leaves a lingering session alone.
    stream_.expires_after(std::chrono::seconds(2));
    drain();
  }

  void drain() {
    stream_.async_read_some(asio::buffer(scratch_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->drained_ += n;
                              // Ends on any error (the client's EOF, the deadline) or once more
                              // than 8 times kMaxBodyBytes has been discarded.
                              if (ec || self->drained_ > 8 * kMaxBodyBytes)
                                return self->close();
                              self->drain();
                            });
  }

  void close() {
    boost::system::error_code ec;
    // Errors are ignored because the socket may already be closed; pending operations then
    // complete with operation_aborted.
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.socket().close(ec);
  }

  beast::tcp_stream stream_;
  Server& server_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  // The parser of a spooled body (parser_ moved into it once the header is in) and its file.
  std::optional<bhttp::request_parser<bhttp::file_body>> file_parser_;
  std::shared_ptr<SpoolFile> spool_file_;
  std::size_t head_checked_ = 0;  // bytes of the header being gathered already checked
  std::string remote_;
  bool idle_ = true;
  bool lingering_ = false;
  Clock::time_point started_ = Clock::now();
  std::string log_method_;
  std::string log_target_;
  std::array<char, 16 * 1024> scratch_{};
  std::size_t drained_ = 0;
};

// A thread count of 0 becomes 1. The acceptor runs on a strand, and the signals and stop timer run
// on control_ so that a busy pool cannot delay them.
Server::Server(const Dispatcher& dispatcher, AccessLog& log, unsigned threads)
    : dispatcher_(dispatcher),
      log_(log),
      threads_(threads == 0 ? 1 : threads),
      ioc_(static_cast<int>(threads_)),
      acceptor_(asio::make_strand(ioc_)),
      signals_(control_, SIGINT, SIGTERM),
      stop_timer_(control_) {}

Server::~Server() = default;

tcp::endpoint Server::listen(const std::string& address, std::uint16_t port) {
  const tcp::endpoint endpoint{asio::ip::make_address(address), port};
  acceptor_.open(endpoint.protocol());
  // reuse_address lets a restarted server bind while connections of the previous process are still
  // in TIME_WAIT.
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  return acceptor_.local_endpoint();
}

void Server::do_accept() {
  // Each accepted socket gets a new strand, so one session's handlers never run concurrently with
  // each other.
  acceptor_.async_accept(asio::make_strand(ioc_), [this](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      // Cancellation by the acceptor's close, or an error during a stop, ends the accept loop;
      // other errors are logged and accepting goes on.
      if (ec == asio::error::operation_aborted || stopping_)
        return;
      std::cerr << "tulpor-server: accept failed: " << ec.message() << std::endl;
    } else {
      std::make_shared<Session>(std::move(socket), *this)->start();
    }
    if (!stopping_)
      do_accept();
  });
}

void Server::run() {
  signals_.async_wait([this](beast::error_code ec, int) {
    if (!ec)
      begin_stop();
  });
  do_accept();
  // The control thread, the pool's threads_ minus 1 threads and the calling thread make threads_
  // threads running ioc_.
  std::thread control([this] { control_.run(); });
  std::vector<std::thread> pool;
  for (unsigned i = 1; i < threads_; ++i)
    pool.emplace_back([this] { ioc_.run(); });
  // Returns once poll_stopped calls ioc_.stop (or ioc_ runs out of work). The pool is joined
  // before control_ stops, so the abandon timer can still fire if a handler never returns.
  ioc_.run();
  for (auto& t : pool)
    t.join();
  control_.stop();
  control.join();
}

void Server::stop() {
  // Posting to control_ runs begin_stop on the control thread, the same thread a signal uses.
  asio::post(control_, [this] { begin_stop(); });
}

void Server::begin_stop() {
  // exchange lets only the first signal or stop() proceed.
  if (stopping_.exchange(true))
    return;
  // The close is posted to the acceptor's strand, where do_accept uses the acceptor.
  asio::post(acceptor_.get_executor(), [this] {
    boost::system::error_code ec;
    acceptor_.close(ec);
  });
  signals_.cancel();
  std::vector<std::shared_ptr<Session>> live;
  {
    // Strong references are taken under the lock and released after it. A session destroyed while
    // the lock is held would deadlock in remove_session, because std::mutex is not recursive.
    std::lock_guard lock(sessions_mutex_);
    for (auto& [ptr, weak] : sessions_) {
      if (auto s = weak.lock())
        live.push_back(std::move(s));
    }
  }
  for (auto& s : live) {
    // on_server_stop runs on each session's own strand, never concurrently with its reads and
    // writes.
    asio::post(s->executor(), [s] { s->on_server_stop(); });
  }
  live.clear();
  if (upgrade_)
    upgrade_->stop();
  poll_stopped(Clock::now() + kShutdownGrace);
}

void Server::poll_stopped(Clock::time_point deadline) {
  bool empty;
  {
    std::lock_guard lock(sessions_mutex_);
    empty = sessions_.empty();
  }
  // Connections already handed to the upgrade handler also keep the server from stopping.
  if (upgrade_ && upgrade_->open_connections() > 0)
    empty = false;
  if (empty) {
    // Makes run() return on every thread.
    ioc_.stop();
    return;
  }
  if (Clock::now() >= deadline) {
    std::cerr << "tulpor-server: connections still busy " << kShutdownGrace.count()
              << " s after the stop; interrupting their database work" << std::endl;
    // Runs once, since this branch does not schedule another poll.
    if (stop_interrupt_)
      stop_interrupt_();
    // The pool's threads return as soon as their handlers do.
    ioc_.stop();
    stop_timer_.expires_after(kStopInterruptWait);
    // The timer is cancelled (ec set) if run() stops control_ first. Otherwise a handler is still
    // running and the process exits at once with kAbandonedStopStatus, skipping destructors.
    stop_timer_.async_wait([](beast::error_code ec) {
      if (ec)
        return;
      std::cerr << "tulpor-server: a request did not end " << kStopInterruptWait.count()
                << " s after the interrupt; exiting without it" << std::endl;
      std::_Exit(kAbandonedStopStatus);
    });
    return;
  }
  // Polls again every 20 ms on the control thread until the sessions are gone or the deadline
  // passes.
  stop_timer_.expires_after(std::chrono::milliseconds(20));
  stop_timer_.async_wait([this, deadline](beast::error_code ec) {
    if (!ec)
      poll_stopped(deadline);
  });
}

void Server::add_session(Session* s, std::weak_ptr<Session> w) {
  std::lock_guard lock(sessions_mutex_);
  sessions_.emplace(s, std::move(w));
}

void Server::remove_session(Session* s) {
  std::lock_guard lock(sessions_mutex_);
  sessions_.erase(s);
}

}  // namespace tulpor::http
