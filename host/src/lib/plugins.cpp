/*
 * Implements the shell's plug-ins as Plugin subclasses, each exposing named commands through a
 * CommandTable whose handlers take JSON arguments and the Shell and return a CommandResult. The
 * factory functions at the end build the plug-ins hidden in the anonymous namespace, while
 * DeepLinkPlugin is public so the caller can also pass handed-over arguments to it. Setup receives
 * the HostConfig before any command runs: the updater builds its Updater there, and the deep-link
 * plug-in stores its schemes and the start's links, which later command calls and handle_arguments
 * read.
 */
#include "plugins.h"

#include <cmath>

#include "deep_link.h"
#include "dev_options.h"

namespace tulpor::host {

namespace {

class SingleInstancePlugin : public Plugin {
 public:
  explicit SingleInstancePlugin(SecondStartHandler handler) : handler_(std::move(handler)) {}
  std::string_view name() const override { return "single-instance"; }
  // Forwards a later start's command line to the stored handler; with an empty handler the call
  // does nothing.
  void second_start(Shell& shell, const CommandLine& command_line) override {
    if (handler_)
      handler_(shell, command_line);
  }

 private:
  SecondStartHandler handler_;
};

// ASCII-only lowering: every byte outside 'A'..'Z', including UTF-8 bytes, passes through
// unchanged.
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[i]) != prefix[i])
      return false;
  }
  return true;
}

class OpenerPlugin : public Plugin {
 public:
  std::string_view name() const override { return "opener"; }
  CommandTable commands() override {
    CommandTable t;
    t.add({"opener.open_url",
           {{"url", ArgType::String}},
           [](const nlohmann::json& args, Shell& shell) {
             const auto url = args.at("url").get<std::string>();
             // The scheme is checked here, before anything reaches the shell, so a refused URL
             // never calls open_uri.
             if (!is_openable_url(url)) {
               return CommandResult::failure("Bu manzilni ochib bo'lmaydi: " + url +
                                             " (faqat http, https, mailto, tel)");
             }
             // open_uri reports failure as an optional error text, which is appended to the
             // failure message.
             if (auto error = shell.open_uri(url)) {
               return CommandResult::failure("Manzilni ochib bo'lmadi: " + *error);
             }
             return CommandResult::success();
           }});
    t.add({"opener.reveal_item_in_dir",
           {{"path", ArgType::String}},
           [](const nlohmann::json& args, Shell& shell) {
             const auto path = args.at("path").get<std::string>();
             if (auto error = shell.reveal_item_in_dir(path)) {
               return CommandResult::failure("Faylni ko'rsatib bo'lmadi: " + *error);
             }
             return CommandResult::success();
           }});
    return t;
  }
};

class UpdaterPlugin : public Plugin {
 public:
  explicit UpdaterPlugin(UpdaterFactory make) : make_(std::move(make)) {}
  std::string_view name() const override { return "updater"; }
  void setup(Shell&, const HostConfig& config, const CommandLine&) override {
    if (make_)
      updater_ = make_(config);
  }
  CommandTable commands() override {
    CommandTable t;
    // Network and disk work: every operation runs off the window's thread.
    t.add({"updater.check", {}, [this](const nlohmann::json&, Shell&) { return check(); }, true});
    t.add({"updater.download",
           {},
           [this](const nlohmann::json&, Shell& shell) { return download(shell); },
           true});
    t.add(
        {"updater.install", {}, [this](const nlohmann::json&, Shell&) { return install(); }, true});
    t.add({"updater.download_and_install",
           {},
           [this](const nlohmann::json&, Shell& shell) {
             // Installs only after a successful download; otherwise the download's failure is
             // returned unchanged.
             CommandResult r = download(shell);
             return r.ok ? install() : r;
           },
           true});
    return t;
  }

 private:
  // The updater's check yields either an error string or an optional offer; no offer means up to
  // date and gives a null result, and notes and pub_date are added only when non-empty.
  CommandResult check() {
    if (!updater_)
      return CommandResult::failure(std::string(kUpdatesOff));
    auto result = updater_->check();
    if (const auto* error = std::get_if<std::string>(&result))
      return CommandResult::failure(*error);
    const auto& offer = std::get<std::optional<ReleaseOffer>>(result);
    if (!offer)
      return CommandResult::success(nullptr);
    nlohmann::json value = {{"version", offer->version}};
    if (!offer->notes.empty())
      value["notes"] = offer->notes;
    if (!offer->pub_date.empty())
      value["pub_date"] = offer->pub_date;
    return CommandResult::success(value);
  }

  CommandResult download(Shell& shell) {
    if (!updater_)
      return CommandResult::failure(std::string(kUpdatesOff));
    // One event per whole percent (or per MiB when the size is unknown), and the last one.
    std::int64_t last_step = -1;
    auto error = updater_->download([&](const DownloadProgress& p) {
      // A missing or zero total counts as unknown, which also avoids dividing by zero.
      const bool known = p.total && *p.total > 0;
      // Worked example: 5,300,000 of 10,000,000 bytes gives step 53; with no known size, 5,300,000
      // >> 20 gives 5 (whole MiB). Because last_step starts at -1, the first callback always
      // emits.
      const std::int64_t step = known ? static_cast<std::int64_t>(p.downloaded * 100 / *p.total)
                                      : static_cast<std::int64_t>(p.downloaded >> 20);
      if (step == last_step)
        return;
      last_step = step;
      // With no known size, total is sent as JSON null.
      shell.emit(kUpdateProgressEvent,
                 {{"downloaded", p.downloaded},
                  {"total", known ? nlohmann::json(*p.total) : nlohmann::json()}});
    });
    if (error)
      return CommandResult::failure(*error);
    return CommandResult::success();
  }

  CommandResult install() {
    if (!updater_)
      return CommandResult::failure(std::string(kUpdatesOff));
    if (auto error = updater_->install())
      return CommandResult::failure(*error);
    return CommandResult::success();
  }

  UpdaterFactory make_;
  std::unique_ptr<Updater> updater_;
};

class ProcessPlugin : public Plugin {
 public:
  std::string_view name() const override { return "process"; }
  CommandTable commands() override {
    CommandTable t;
    t.add({"process.exit",
           {{"code", ArgType::Number, false}},
           [](const nlohmann::json& args, Shell& shell) {
             // The code defaults to 0 when absent or not a number, and a non-finite value gives 1.
             // A finite value is truncated and masked to its low 8 bits, so 300 becomes 44 and -1
             // becomes 255.
             int code = 0;
             if (args.contains("code") && args.at("code").is_number()) {
               const double v = args.at("code").get<double>();
               code = std::isfinite(v) ? static_cast<int>(v) & 0xff : 1;
             }
             shell.exit(code);
             return CommandResult::success();
           }});
    // Success is returned right after asking the shell to restart.
    t.add({"process.restart", {}, [](const nlohmann::json&, Shell& shell) {
             shell.restart();
             return CommandResult::success();
           }});
    return t;
  }
};

}  // namespace

std::unique_ptr<Plugin> single_instance_plugin(SecondStartHandler handler) {
  return std::make_unique<SingleInstancePlugin>(std::move(handler));
}

CommandTable DeepLinkPlugin::commands() {
  CommandTable t;
  t.add({"deep_link.get_current", {}, [this](const nlohmann::json&, Shell&) {
           // No links at this start gives a null result instead of an empty payload.
           if (current_.empty())
             return CommandResult::success(nullptr);
           return CommandResult::success(opened_event_payload(current_));
         }});
  return t;
}

void DeepLinkPlugin::setup(Shell&, const HostConfig& config, const CommandLine& start) {
  // The configured schemes are kept for handle_arguments, and the start's own arguments are
  // filtered by them at once.
  schemes_ = config.deep_link_schemes;
  current_ = deep_link_arguments(start.args, schemes_);
  for (const auto& link : current_)
    host_log("deep-link: " + link + " (start)");
}

std::vector<std::string> DeepLinkPlugin::handle_arguments(Shell& shell,
                                                          const std::vector<std::string>& args) {
  auto links = deep_link_arguments(args, schemes_);
  // With no matching link, nothing is logged or emitted and the empty list is returned.
  if (links.empty())
    return links;
  for (const auto& link : links)
    host_log("deep-link: " + link);
  shell.emit(kDeepLinkOpenedEvent, opened_event_payload(links));
  return links;
}

std::unique_ptr<Plugin> opener_plugin() {
  return std::make_unique<OpenerPlugin>();
}

bool is_openable_url(std::string_view url) {
  for (std::string_view prefix : {"http://", "https://", "mailto:", "tel:"}) {
    if (starts_with_nocase(url, prefix) && url.size() > prefix.size())
      return true;
  }
  return false;
}

std::unique_ptr<Plugin> updater_plugin(UpdaterFactory make) {
  return std::make_unique<UpdaterPlugin>(std::move(make));
}

std::unique_ptr<Plugin> process_plugin() {
  return std::make_unique<ProcessPlugin>();
}

}  // namespace tulpor::host
