// The Linux window shell: GtkApplication (single instance, argument hand-over), one GtkWindow
// with a WebKitGTK web view, the private origin tulpor-app://localhost served from the embedded
// table, and the script-message bridge with replies.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../../application.h"
#include "../../dev_options.h"
#include "../../shell.h"
#include "../platform.h"
#include "bridge_script.h"
#include "desktop_entry.h"

namespace tulpor::host::platform {

namespace {

using linux_backend::kBridgeHandlerName;
using linux_backend::kBridgeScript;

// The scheme registered on the web context; serve answers every request made to it.
constexpr const char* kScheme = "tulpor-app";
// The only host that is served; start_uri, serve, the bridge check and the navigation policy all
// compare against this prefix.
constexpr std::string_view kOrigin = "tulpor-app://localhost";

// Takes ownership of error and frees it; callers may pass null and then get fallback.
std::string take_error(GError* error, std::string_view fallback) {
  if (error == nullptr)
    return std::string(fallback);
  std::string message = error->message;
  g_error_free(error);
  return message;
}

// Implements Shell on GTK and WebKitGTK. run registers the single-instance GtkApplication and
// blocks in its main loop. on_command_line starts the application once and creates the main
// window. The web view's requests go to serve, its bridge messages to on_script_message, and its
// navigations to decide_policy. exit, restart and fail only record what to do and quit the loop;
// run acts on them after the loop returns.
class LinuxShell final : public Shell {
 public:
  LinuxShell(Application& app, DevOptions dev) : app_(app), dev_(std::move(dev)) {}

  Application& app() { return app_; }
  const DevOptions& dev() const { return dev_; }

  // ---- Shell -----------------------------------------------------------------------------
  // Safe from any thread: a worker-thread command (the updater's progress) has its event
  // delivered by the main loop.
  void emit(std::string_view event, const nlohmann::json& payload) override {
    // The event name goes through JSON encoding, so quotes in it cannot end the string literal.
    // The payload is dumped with replace, so invalid UTF-8 becomes a replacement character instead
    // of an exception. The guard turns the call into a no-op on a page without the bridge.
    std::string script = "window.__TULPOR_HOST__ && window.__TULPOR_HOST__.__emit(" +
                         nlohmann::json(std::string(event)).dump() + ", " +
                         payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                         ");";
    // On the main loop's thread the script runs now; from any other thread it is queued as an idle
    // source, because GTK and WebKit calls belong on the main thread.
    if (g_main_context_is_owner(g_main_context_default())) {
      evaluate(script);
      return;
    }
    // Heap record owned by the idle source: the destroy callback deletes it after the callback has
    // run, or when the source is removed before running.
    struct Pending {
      LinuxShell* shell;
      std::string script;
    };
    // Only a raw shell pointer is queued, so the shell must outlive every queued event.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
          auto* pending = static_cast<Pending*>(data);
          pending->shell->evaluate(pending->script);
          return G_SOURCE_REMOVE;
        },
        new Pending{this, std::move(script)},
        +[](gpointer data) { delete static_cast<Pending*>(data); });
  }

  // No-op once the main window is gone (view_ cleared), so late events are dropped; the script's
  // result is not collected.
  void evaluate(const std::string& script) {
    if (view_ == nullptr)
      return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  // TULPOR_DESKTOP_RUN_SCRIPT: the file's script, once, after the first finished load.
  void run_dev_script() {
    // Runs at most once: the flag is set before reading, so a failed read is not retried on later
    // loads.
    if (dev_script_ran_ || !dev_.run_script || view_ == nullptr)
      return;
    dev_script_ran_ = true;
    std::ifstream in(*dev_.run_script, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // in is in a failed state when the file could not be opened; that case is logged and the
    // script skipped.
    if (!in) {
      host_log("run-script: cannot read " + *dev_.run_script);
      return;
    }
    const std::string script = text.str();
    host_log("run-script: " + *dev_.run_script);
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  // Only the main window's label is recognised; windows opened by the page cannot be raised
  // through this call. Deiconify comes first so that a minimised window is restored before present
  // raises it.
  bool present_window(std::string_view label) override {
    if (window_ == nullptr || label != app_.config().main_window.label)
      return false;
    gtk_window_deiconify(window_);
    gtk_window_present(window_);
    host_log("present: " + std::string(label));
    return true;
  }

  // Hands the URI to the desktop's default handler for its scheme; GIO's message is returned, the
  // fallback only when there is no GError.
  std::optional<std::string> open_uri(const std::string& uri) override {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
      return take_error(error, "ochib bo'lmadi");
    }
    return std::nullopt;
  }

  // Absolute, existing paths only. It first asks a file manager over the session bus (ShowItems, 3
  // s timeout) to show the item selected. When there is no bus or the call fails, it opens the
  // containing folder instead, without the selection.
  std::optional<std::string> reveal_item_in_dir(const std::string& path) override {
    if (!g_path_is_absolute(path.c_str()))
      return "to'liq manzil kerak: " + path;
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
      return "fayl topilmadi: " + path;
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    g_object_unref(file);
    // The file managers' common interface first; the folder itself when nobody answers.
    GError* error = nullptr;
    // Errors from getting the bus and from the call are not kept; either failure just leads to the
    // folder fallback.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    bool shown = false;
    if (bus != nullptr) {
      const char* uris[] = {uri, nullptr};
      GVariant* result = g_dbus_connection_call_sync(
          bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
          "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
          G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, nullptr);
      if (result != nullptr) {
        g_variant_unref(result);
        shown = true;
      }
      g_object_unref(bus);
    }
    g_free(uri);
    if (shown)
      return std::nullopt;
    // For /a/b.txt this gives /a.
    char* dir = g_path_get_dirname(path.c_str());
    GFile* folder = g_file_new_for_path(dir);
    char* folder_uri = g_file_get_uri(folder);
    const bool ok = g_app_info_launch_default_for_uri(folder_uri, nullptr, &error) != FALSE;
    g_free(folder_uri);
    g_object_unref(folder);
    g_free(dir);
    if (!ok)
      return take_error(error, "papkani ochib bo'lmadi");
    return std::nullopt;
  }

  // Stores the code that run returns instead of the loop's status, then quits; nothing leaves the
  // process here.
  void exit(int code) override {
    exit_code_ = code;
    quit();
  }

  // Only sets the flag; run calls exec_again after the main loop has returned.
  void restart() override {
    restart_requested_ = true;
    quit();
  }

  std::optional<std::string> register_url_scheme(std::string_view scheme,
                                                 const HostConfig& config) override {
    return linux_backend::register_scheme_handler(config, scheme);
  }

  // ---- lifecycle ---------------------------------------------------------------------------
  int run(const CommandLine& command_line);

 private:
  // No-op before run has created the application.
  void quit() {
    if (gapp_ != nullptr)
      g_application_quit(G_APPLICATION(gapp_));
  }
  // The first failure wins, so the reported cause is the original one; run turns failure_ into a
  // StartError after the loop.
  void fail(std::string description) {
    if (failure_.empty())
      failure_ = std::move(description);
    quit();
  }

  void create_main_window();
  void watch_view(WebKitWebView* view);
  GtkWidget* create_view(WebKitWebView* parent, WebKitNavigationAction* action);
  void show_view_window(WebKitWebView* view);
  std::string start_uri() const;
  void serve(WebKitURISchemeRequest* request);
  void on_script_message(JSCValue* value, WebKitScriptMessageReply* reply);
  gboolean decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  int on_command_line(GApplicationCommandLine* cmdline);
  void exec_again(const CommandLine& command_line);

  // Static trampoline for the signal, with the shell passed as user data.
  static int command_line_cb(GApplication*, GApplicationCommandLine* cmdline, gpointer self) {
    return static_cast<LinuxShell*>(self)->on_command_line(cmdline);
  }

  Application& app_;
  DevOptions dev_;
  bool dev_script_ran_ = false;
  GtkApplication* gapp_ = nullptr;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // Set only by exit; when empty, run returns the loop's own status.
  std::optional<int> exit_code_;
  bool restart_requested_ = false;
  // Keeps a repeated local command-line signal from starting the application or building the
  // window a second time.
  bool started_ = false;
  std::string failure_;
};

std::string LinuxShell::start_uri() const {
  if (dev_.start_path)
    return std::string(kOrigin) + *dev_.start_path;
  return std::string(kOrigin) + "/" + app_.config().main_window.page;
}

void LinuxShell::serve(WebKitURISchemeRequest* request) {
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const std::string prefix = std::string(kOrigin);
  if (uri.compare(0, prefix.size(), prefix) != 0 ||
      (uri.size() > prefix.size() &&
       std::string("/?#").find(uri[prefix.size()]) == std::string::npos)) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host: %s", uri.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The rest of the URI, path with any query and fragment, goes to the application; it is empty
  // for the bare origin.
  const Response r = app_.serve(std::string_view(uri).substr(prefix.size()));

  // The body is copied into GBytes, so r may go out of scope before WebKit reads the stream.
  GBytes* bytes = g_bytes_new(r.body.data(), r.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(r.body.size()));
  g_object_unref(stream);

  webkit_uri_scheme_response_set_status(response, static_cast<guint>(r.status), nullptr);
  // WebKit's content type takes only the MIME type, e.g. text/html from "text/html;
  // charset=utf-8"; the full value goes into the Content-Type header below. Without ';' the whole
  // string is kept.
  const std::string mime = r.content_type.substr(0, r.content_type.find(';'));
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", r.content_type.c_str());
  // Applied after Content-Type, so a Content-Type among r.headers replaces the one set above.
  for (const auto& [name, value] : r.headers) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

namespace {

// An error's value is logged as text when it is a string, otherwise as JSON with invalid UTF-8
// replaced.
void log_result(const std::string& command, const CommandResult& result) {
  if (result.ok) {
    host_log("invoke: " + command + " ok");
  } else {
    host_log("invoke: " + command + " error: " +
             (result.value.is_string()
                  ? result.value.get<std::string>()
                  : result.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
  }
}

// The reply travels as the JSON text from reply_text; the page's invoke parses it back.
void send_reply(JSCContext* context, WebKitScriptMessageReply* reply, const CommandResult& result) {
  const std::string reply_text = result.reply_text();
  JSCValue* answer = jsc_value_new_string(context, reply_text.c_str());
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
}

// A bridge call that runs on a worker thread of GIO's pool; its reply is sent from the main loop.
struct WorkerCall {
  Application* app;
  Shell* shell;
  // The main window's label, copied because the call outlives the message handler.
  std::string window;
  std::string command;
  nlohmann::json args;
  CommandResult result;
  // Both pointers are referenced when the call is made and released by free_worker_call, so the
  // context and reply stay valid until the reply is sent.
  JSCContext* context;
  WebKitScriptMessageReply* reply;
};

// Destroy callback of the task data; runs when the GTask is finalised, after finish_worker_call
// has replied.
void free_worker_call(gpointer data) {
  auto* call = static_cast<WorkerCall*>(data);
  g_object_unref(call->context);
  webkit_script_message_reply_unref(call->reply);
  delete call;
}

// Runs on a GIO pool thread, so app->invoke must work off the main thread for the commands
// runs_off_window_thread selects; events it emits reach the page through emit's idle path.
void run_worker_call(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* call = static_cast<WorkerCall*>(data);
  call->result = call->app->invoke(call->window, call->command, call->args, *call->shell);
  g_task_return_boolean(task, TRUE);
}

// Runs on the main context of the thread that created the task, here the main loop, so the reply
// to WebKit is sent from there.
void finish_worker_call(GObject*, GAsyncResult* done, gpointer) {
  auto* call = static_cast<WorkerCall*>(g_task_get_task_data(G_TASK(done)));
  log_result(call->command, call->result);
  send_reply(call->context, call->reply, call->result);
}

}  // namespace

// Each path in this method leads to a reply, either here or later from finish_worker_call, which
// settles the page's promise.
void LinuxShell::on_script_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  CommandResult result;
  std::string command;
  const char* current = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  const std::string page = current ? current : "";
  if (page.compare(0, kOrigin.size() + 1, std::string(kOrigin) + "/") != 0) {
    // Only the interface served from the private origin may use the bridge.
    result = CommandResult::failure("Buyruqqa ruxsat yo'q: sahifa " + page);
  } else {
    // The page script posts a string; other values are turned into JSON text, so both forms go
    // through the same parse.
    char* text =
        jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
    // Parsing with exceptions off yields a discarded value for bad text, which then fails the
    // object check; a null text parses the empty string the same way.
    nlohmann::json message = nlohmann::json::parse(text ? text : "", nullptr, false);
    g_free(text);
    // A string that itself holds JSON is parsed a second time, which unwraps a double-encoded
    // message.
    if (message.is_string())
      message = nlohmann::json::parse(message.get<std::string>(), nullptr, false);
    if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
      result = CommandResult::failure("Bridge xabari noto'g'ri");
    } else {
      command = message["command"].get<std::string>();
      // Missing args becomes JSON null, the same as the page script sends for undefined.
      const nlohmann::json args = message.contains("args") ? message["args"] : nlohmann::json();
      if (app_.runs_off_window_thread(command)) {
        // The spooler may take seconds (or its whole timeout when it is down): the window keeps
        // painting and handling input meanwhile; the page's promise settles with the reply.
        auto* call = new WorkerCall{&app_,
                                    this,
                                    app_.config().main_window.label,
                                    command,
                                    args,
                                    {},
                                    JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))),
                                    webkit_script_message_reply_ref(reply)};
        // The task keeps itself alive while it runs, so dropping this reference does not stop it;
        // finish_worker_call runs when run_worker_call returns.
        GTask* task = g_task_new(nullptr, nullptr, finish_worker_call, nullptr);
        g_task_set_task_data(task, call, free_worker_call);
        g_task_run_in_thread(task, run_worker_call);
        g_object_unref(task);
        // Returns without replying; the reply comes later from finish_worker_call.
        return;
      }
      result = app_.invoke(app_.config().main_window.label, command, args, *this);
    }
  }
  // command stays empty when the message was refused before it was parsed.
  log_result(command, result);
  send_reply(jsc_value_get_context(value), reply, result);
}

// FALSE lets WebKit apply its default; TRUE means this handler decided, which here is always to
// ignore.
gboolean LinuxShell::decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;  // responses: the default
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = raw ? raw : "";
  // The private origin itself, blank frames, and the page's own blob:/data: documents (file
  // downloads from exports).
  const bool inside = uri.compare(0, kOrigin.size() + 1, std::string(kOrigin) + "/") == 0 ||
                      uri == kOrigin || uri.rfind("about:", 0) == 0 ||
                      uri.rfind("blob:" + std::string(kOrigin) + "/", 0) == 0 ||
                      uri.rfind("data:", 0) == 0;
  // Plain navigations inside the origin, about:, blob: of the origin and data: load normally. For
  // a new-window request, only a page of the origin gets through; everything else falls to ignore.
  if (inside && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
    return FALSE;
  // A page of the interface opened in a new window (the waiting-room display): its own window,
  // made by create_view.
  if (inside && uri.compare(0, kOrigin.size() + 1, std::string(kOrigin) + "/") == 0)
    return FALSE;
  // Anything else never loads inside the window (it would reach the bridge): web links that the
  // user clicked go to the system browser.
  webkit_policy_decision_ignore(decision);
  // Only these schemes are handed to the system, and only on a user gesture, so a script cannot
  // open an external application by itself. A clicked https link is ignored in the view and opened
  // in the browser; a scripted redirect to it is just ignored.
  const bool web = uri.rfind("http://", 0) == 0 || uri.rfind("https://", 0) == 0 ||
                   uri.rfind("mailto:", 0) == 0 || uri.rfind("tel:", 0) == 0;
  if (web && webkit_navigation_action_is_user_gesture(action)) {
    if (auto error = open_uri(uri))
      host_log("open-failed: " + uri + ": " + *error);
  }
  return TRUE;
}

// Policy and new-window handling, for window "main"'s view and every view it opens.
void LinuxShell::watch_view(WebKitWebView* view) {
  // The same handlers go on every view, so opened windows follow the same navigation rules and can
  // open further windows.
  g_signal_connect(view, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer self) -> gboolean {
                     return static_cast<LinuxShell*>(self)->decide_policy(decision, type);
                   }),
                   this);
  g_signal_connect(view, "create",
                   G_CALLBACK(+[](WebKitWebView* parent, WebKitNavigationAction* action,
                                  gpointer self) -> GtkWidget* {
                     return static_cast<LinuxShell*>(self)->create_view(parent, action);
                   }),
                   this);
}

// window.open of a page of the private origin. The new view is related to its opener (same web
// process, settings and bridge script); it gets its own window once WebKit says it is ready.
GtkWidget* LinuxShell::create_view(WebKitWebView* parent, WebKitNavigationAction* action) {
  // Checks the origin again; returning null refuses the new view and nothing opens.
  const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = raw ? raw : "";
  if (uri.compare(0, kOrigin.size() + 1, std::string(kOrigin) + "/") != 0)
    return nullptr;
  // The view stays without a window until ready-to-show, when WebKit has the window properties
  // that show_view_window reads.
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(parent));
  watch_view(view);
  g_signal_connect(view, "ready-to-show", G_CALLBACK(+[](WebKitWebView* v, gpointer self) {
                     static_cast<LinuxShell*>(self)->show_view_window(v);
                   }),
                   this);
  // A page calling window.close destroys the window that holds the view; no user data is needed
  // because the window is found through the widget tree.
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* v, gpointer) {
                     if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(v));
                         GTK_IS_WINDOW(top))
                       gtk_widget_destroy(top);
                   }),
                   nullptr);
  host_log("window-open: " + uri);
  return GTK_WIDGET(view);
}

// Uses the size from window.open's features when both are positive (e.g. width=800,height=600
// gives 800x600), else the main window's configured size. The title follows the page title and
// falls back to the configured title while the page title is empty.
void LinuxShell::show_view_window(WebKitWebView* view) {
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(gapp_));
  const WindowConfig& wc = app_.config().main_window;
  int width = wc.width, height = wc.height;
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
  if (geometry.width > 0 && geometry.height > 0) {
    width = geometry.width;
    height = geometry.height;
  }
  gtk_window_set_default_size(window, width, height);
  const char* title = webkit_web_view_get_title(view);
  gtk_window_set_title(window, title && *title ? title : wc.title.c_str());
  // The window is passed raw; the view is inside this window, so the handler cannot outlive it.
  g_signal_connect(view, "notify::title", G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer w) {
                     const char* t = webkit_web_view_get_title(WEBKIT_WEB_VIEW(object));
                     if (t && *t)
                       gtk_window_set_title(GTK_WINDOW(w), t);
                   }),
                   window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(GTK_WIDGET(window));
  const char* uri = webkit_web_view_get_uri(view);
  host_log(std::string("window-shown: ") + (uri ? uri : ""));
}

// The order matters: the scheme handler, security flags and bridge script are set on the context
// and content manager before the view exists. The load starts last, after the window and every
// signal are in place.
void LinuxShell::create_main_window() {
  const WindowConfig& wc = app_.config().main_window;

  // Private data folders of the web view (local storage keeps the session across starts).
  char* data_dir = g_build_filename(g_get_user_data_dir(), app_.config().package_name.c_str(),
                                    "webview", nullptr);
  char* cache_dir = g_build_filename(g_get_user_cache_dir(), app_.config().package_name.c_str(),
                                     "webview", nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  webkit_web_context_register_uri_scheme(
      context, kScheme,
      [](WebKitURISchemeRequest* request, gpointer self) {
        static_cast<LinuxShell*>(self)->serve(request);
      },
      this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure lets pages of the scheme count as a secure context; CORS-enabled lets them make fetch
  // requests to their own scheme.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(
      std::string(kBridgeScript).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // The signal detail, the registered handler and the page script's channel must all use the same
  // name.
  const std::string signal =
      "script-message-with-reply-received::" + std::string(kBridgeHandlerName);
  g_signal_connect(content, signal.c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer self) -> gboolean {
                     static_cast<LinuxShell*>(self)->on_script_message(value, reply);
                     // TRUE tells WebKit the message is handled here and the reply is given by
                     // this code.
                     return TRUE;
                   }),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content, std::string(kBridgeHandlerName).c_str(), nullptr);

  // The view takes the context and content manager built above; the references held here are
  // dropped right after.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                       "user-content-manager", content, nullptr));
  g_object_unref(context);
  g_object_unref(content);

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  if (dev_.console_log)
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

  watch_view(view_);
  g_signal_connect(view_, "notify::uri", G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer) {
                     const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(object));
                     host_log(std::string("uri: ") + (uri ? uri : ""));
                   }),
                   nullptr);
  // A crash or memory-limit kill of the web process ends the run through fail; a termination
  // requested through the API is ignored.
  g_signal_connect(
      view_, "web-process-terminated",
      G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
          return;
        static_cast<LinuxShell*>(self)->fail(
            reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                ? "veb ko'rinish jarayoni xotira chegarasidan oshdi"
                : "veb ko'rinish jarayoni to'xtab qoldi");
      }),
      this);

  // Only the minimum size is enforced through geometry hints; the default size is just the
  // starting size.
  window_ = GTK_WINDOW(gtk_application_window_new(gapp_));
  gtk_window_set_title(window_, wc.title.c_str());
  gtk_window_set_default_size(window_, wc.width, wc.height);
  GdkGeometry hints{};
  hints.min_width = wc.min_width;
  hints.min_height = wc.min_height;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  // Clearing view_ and window_ makes later emit, evaluate and present_window calls no-ops.
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* shell = static_cast<LinuxShell*>(self);
                     shell->window_ = nullptr;
                     shell->view_ = nullptr;
                     // The program is its main window: windows it opened (the display) end too.
                     shell->quit();
                   }),
                   this);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show_all(GTK_WIDGET(window_));

  // Connected only when a developer script is set; run_dev_script's flag limits it to the first
  // finished load.
  if (dev_.run_script) {
    g_signal_connect(view_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       if (event == WEBKIT_LOAD_FINISHED)
                         static_cast<LinuxShell*>(self)->run_dev_script();
                     }),
                     this);
  }
  webkit_web_view_load_uri(view_, start_uri().c_str());
}

// Called for the first start in this process and, through the session bus, for every later start
// while this instance runs; argv[0] is skipped. Forwarded starts go to second_start and never
// build a window.
int LinuxShell::on_command_line(GApplicationCommandLine* cmdline) {
  CommandLine cl;
  gint argc = 0;
  gchar** argv = g_application_command_line_get_arguments(cmdline, &argc);
  for (gint i = 1; i < argc; ++i)
    cl.args.emplace_back(argv[i]);
  g_strfreev(argv);
  if (const gchar* cwd = g_application_command_line_get_cwd(cmdline))
    cl.cwd = cwd;

  if (g_application_command_line_get_is_remote(cmdline)) {
    host_log("second-start: " + std::to_string(cl.args.size()) + " argument(s), cwd " + cl.cwd);
    app_.second_start(*this, cl);
    return 0;
  }
  // The first local call starts the application and builds the window; later local calls do
  // nothing.
  if (!started_) {
    started_ = true;
    app_.started(*this, cl);  // plug-ins, then the set-up hook
    create_main_window();
  }
  return 0;
}

// Called after the main loop has ended; on success this process is replaced and nothing after
// execv runs.
void LinuxShell::exec_again(const CommandLine& command_line) {
  // Release the single-instance name first, so the new process becomes the primary instance.
  if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(gapp_))) {
    // Waits at most 2 s; the result and any error are ignored, since execv follows either way. The
    // flush makes the release reach the bus before the process image is replaced.
    GVariant* r = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
        g_variant_new("(s)", app_.config().identifier.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
        2000, nullptr, nullptr);
    if (r)
      g_variant_unref(r);
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
  // The file of the start (an update may have replaced it; the new program starts from there).
  const std::string exe = program_file().string();
  std::vector<std::string> args = {exe};
  for (const auto& a : command_line.args) {
    // The links of this start were handled already; do not sign in with them again.
    bool link = false;
    for (const auto& scheme : app_.config().deep_link_schemes) {
      link = link || (a.size() > scheme.size() && a.compare(0, scheme.size(), scheme) == 0 &&
                      a[scheme.size()] == ':');
    }
    if (!link)
      args.push_back(a);
  }
  std::vector<char*> argv;
  // args must stay alive and unchanged while argv points into its strings.
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  // Buffered output is flushed because execv discards it.
  std::fflush(stdout);
  std::fflush(stderr);
  execv(exe.c_str(), argv.data());
  // Reached only when execv failed; errno holds its cause.
  throw StartError(std::string("qayta ishga tushirib bo'lmadi: ") + std::strerror(errno));
}

// Order: the display check, then registration of the single-instance name, then the loop. In a
// second process the registration is remote, so g_application_run forwards the arguments to the
// first instance and returns.
int LinuxShell::run(const CommandLine& command_line) {
  g_set_prgname(app_.config().package_name.c_str());
  g_set_application_name(app_.config().product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    throw StartError(std::string("ekranga ulanib bo'lmadi (DISPLAY=") + (display ? display : "") +
                     ", WAYLAND_DISPLAY=" + (wayland ? wayland : "") + ")");
  }

  // HANDLES_COMMAND_LINE sends every start, local or forwarded, to on_command_line.
  gapp_ = gtk_application_new(app_.config().identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(gapp_, "command-line", G_CALLBACK(command_line_cb), this);
  GError* error = nullptr;
  // Registering before the loop turns a session-bus failure into a StartError here.
  if (!g_application_register(G_APPLICATION(gapp_), nullptr, &error)) {
    const std::string message = take_error(error, "register failed");
    g_object_unref(gapp_);
    gapp_ = nullptr;
    throw StartError("yagona nusxa ro'yxatdan o'tmadi (sessiya shinasi): " + message);
  }

  // argv[0] is the package name; on_command_line drops it again.
  std::vector<std::string> args = {app_.config().package_name};
  args.insert(args.end(), command_line.args.begin(), command_line.args.end());
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const int status =
      g_application_run(G_APPLICATION(gapp_), static_cast<int>(args.size()), argv.data());

  // A failure recorded by fail is thrown after the loop, ahead of any restart or exit code.
  if (!failure_.empty()) {
    g_object_unref(gapp_);
    throw StartError(failure_);
  }
  // exec_again does not return: it replaces the process or throws.
  if (restart_requested_)
    exec_again(command_line);
  g_object_unref(gapp_);
  gapp_ = nullptr;
  // The code passed to exit takes precedence over the loop's status.
  return exit_code_.value_or(status);
}

}  // namespace

// The shell lives on this stack for the whole run, which the raw pointers in Pending, WorkerCall
// and the signal handlers depend on.
int run_application(Application& app, const CommandLine& command_line, const DevOptions& dev) {
  LinuxShell shell(app, dev);
  return shell.run(command_line);
}

}  // namespace tulpor::host::platform
