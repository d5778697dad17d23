// Helpers for the desktop tests' page scripts (TULPOR_DESKTOP_RUN_SCRIPT): they find the page's
// controls by their visible names and labels and use them the way a person does. The test's shell
// side reads the lines logged here from the console log ("[desktop-e2e] …").
window.tulporE2e = (function () {
  "use strict";
  var PREFIX = "[desktop-e2e] ";

  function log(text) {
    console.log(PREFIX + text);
  }

  function sleep(ms) {
    return new Promise(function (resolve) {
      setTimeout(resolve, ms);
    });
  }

  function text(element) {
    return (element.textContent || "").replace(/\s+/g, " ").trim();
  }

  function visible(element) {
    return element.getClientRects().length > 0;
  }

  /**
   * Polls `find` (plain or async) until it gives a value; the bound only keeps a broken run from
   * hanging.
   */
  async function waitFor(what, find, timeoutMs) {
    var deadline = Date.now() + (timeoutMs || 60000);
    for (;;) {
      var found = await find();
      if (found) return found;
      if (Date.now() > deadline) throw new Error("gave up waiting for " + what);
      await sleep(100);
    }
  }

  function within(root) {
    return root || document;
  }

  /** A visible button (or link) whose name is `name`: its aria-label, else its text. */
  function button(name, root) {
    var candidates = within(root).querySelectorAll("button, [role=button], a");
    for (var i = 0; i < candidates.length; i++) {
      var element = candidates[i];
      var label = element.getAttribute("aria-label") || text(element);
      if (label === name && visible(element)) return element;
    }
    return null;
  }

  /** A visible element of `selector` whose text contains `part`. */
  function containing(selector, part, root) {
    var candidates = within(root).querySelectorAll(selector);
    for (var i = 0; i < candidates.length; i++) {
      if (text(candidates[i]).indexOf(part) >= 0 && visible(candidates[i])) return candidates[i];
    }
    return null;
  }

  /** The form control of the label whose own text starts with `name`, or of aria-label `name`. */
  function field(name, root) {
    var labels = within(root).querySelectorAll("label");
    for (var i = 0; i < labels.length; i++) {
      if (text(labels[i]).indexOf(name) !== 0) continue;
      var control = labels[i].control || labels[i].querySelector("input, textarea, select");
      if (control && visible(control)) return control;
    }
    var named = within(root).querySelectorAll("input, textarea, select");
    for (var j = 0; j < named.length; j++) {
      if (named[j].getAttribute("aria-label") === name || named[j].getAttribute("placeholder") === name) return named[j];
    }
    return null;
  }

  /** The open dialog named `name` (its title). */
  function dialog(name) {
    var dialogs = document.querySelectorAll("[role=dialog], [role=alertdialog]");
    for (var i = 0; i < dialogs.length; i++) {
      var titleId = dialogs[i].getAttribute("aria-labelledby");
      var title = titleId ? document.getElementById(titleId) : null;
      if ((title && text(title) === name) || dialogs[i].getAttribute("aria-label") === name) return dialogs[i];
    }
    return null;
  }

  /** Types into a (React-controlled) field: the native value setter, then an input event. */
  function fill(control, value) {
    var proto =
      control instanceof HTMLTextAreaElement
        ? HTMLTextAreaElement.prototype
        : control instanceof HTMLSelectElement
          ? HTMLSelectElement.prototype
          : HTMLInputElement.prototype;
    var setter = Object.getOwnPropertyDescriptor(proto, "value").set;
    control.focus();
    setter.call(control, value);
    control.dispatchEvent(new Event("input", { bubbles: true }));
    control.dispatchEvent(new Event("change", { bubbles: true }));
  }

  /** Waits until `find` gives an enabled element, then clicks it. */
  async function click(what, find) {
    var element = await waitFor(what, function () {
      var found = find();
      return found && !found.disabled && found.getAttribute("aria-disabled") !== "true" ? found : null;
    });
    element.click();
    return element;
  }

  /** Opens a menu whose trigger reacts to the pointer going down (not to a click). */
  async function openMenu(what, find) {
    var trigger = await waitFor(what, find);
    trigger.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, cancelable: true, button: 0, pointerType: "mouse" }));
    return trigger;
  }

  /** Resolves when the host hands the page the link `link` (a second start of the program). */
  function linkHandedOver(link) {
    return new Promise(function (resolve) {
      var stop = window.__TULPOR_HOST__.listen("deep_link.opened", function (links) {
        if (Array.isArray(links) && links.indexOf(link) >= 0) {
          stop();
          resolve();
        }
      });
    });
  }

  /** Runs the steps in order, logging each; the first failure is logged as FAIL and ends the run. */
  async function run(steps) {
    for (var i = 0; i < steps.length; i++) {
      var name = steps[i][0];
      try {
        await steps[i][1]();
        log("step ok: " + name);
      } catch (error) {
        log("FAIL " + name + ": " + (error && error.message ? error.message : String(error)));
        return;
      }
    }
    log("done");
  }

  return {
    log: log,
    text: text,
    waitFor: waitFor,
    button: button,
    containing: containing,
    field: field,
    dialog: dialog,
    fill: fill,
    click: click,
    openMenu: openMenu,
    linkHandedOver: linkHandedOver,
    run: run,
  };
})();
