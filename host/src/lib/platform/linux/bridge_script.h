#pragma once
// The page side of the bridge, injected at document start into the top frame of window "main"
// (docs/desktop-bridge.md). It defines window.__TULPOR_HOST__ = { invoke, listen, __emit }.
// Transport: the JSON text of { command, args } is posted to the script message handler
// "tulpor" (registered with a reply); the reply is the JSON text of {ok, value} / {ok:false,
// error}. Events the host emits while nobody listens to them are kept (up to 32 per event) and
// handed to the first listener of that event, so a link handed over during page start-up is not
// lost.

#include <string_view>

namespace tulpor::host::linux_backend {

inline constexpr std::string_view kBridgeHandlerName = "tulpor";

inline constexpr std::string_view kBridgeScript = R"JS((function () {
  "use strict";
  if (typeof window.__TULPOR_HOST__ === "object") return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.tulpor;
  if (!channel) return;
  var listeners = new Map();
  var pending = new Map();
  function deliver(handler, payload) {
    try { handler(payload); } catch (e) { console.error("[tulpor host] listener failed", e); }
  }
  function invoke(command, args) {
    var text;
    try {
      text = JSON.stringify({ command: String(command), args: args === undefined ? null : args });
    } catch (e) {
      return Promise.reject("Buyruq " + String(command) + " uchun argumentlar JSON emas");
    }
    return channel.postMessage(text).then(function (replyText) {
      var reply = typeof replyText === "string" ? JSON.parse(replyText) : replyText;
      if (reply && reply.ok === true) return reply.value === undefined ? null : reply.value;
      throw reply && reply.ok === false ? reply.error : "Host javobi noto'g'ri";
    });
  }
  function listen(event, handler) {
    if (typeof handler !== "function") throw new TypeError("handler must be a function");
    var name = String(event);
    var set = listeners.get(name);
    if (!set) { set = new Set(); listeners.set(name, set); }
    set.add(handler);
    var queued = pending.get(name);
    if (queued) {
      pending.delete(name);
      queued.forEach(function (payload) {
        setTimeout(function () { if (set.has(handler)) deliver(handler, payload); }, 0);
      });
    }
    return function unlisten() { set.delete(handler); };
  }
  function emit(event, payload) {
    var name = String(event);
    var set = listeners.get(name);
    if (!set || set.size === 0) {
      var queue = pending.get(name) || [];
      if (queue.length < 32) queue.push(payload);
      pending.set(name, queue);
      return;
    }
    Array.from(set).forEach(function (handler) { deliver(handler, payload); });
  }
  Object.defineProperty(window, "__TULPOR_HOST__", {
    value: Object.freeze({ invoke: invoke, listen: listen, __emit: emit }),
    enumerable: false, configurable: false, writable: false
  });
})();
)JS";

}  // namespace tulpor::host::linux_backend
