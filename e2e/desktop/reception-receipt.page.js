// The reception desk's receipt, driven in the desktop window (loaded after page-driver.js and the
// shell's settings, window.tulporE2eConfig): an administrator signs in, opens the thermal printers
// page and picks this computer's CUPS queue, then signs out (once the test has taken its
// screenshot and handed over cfg.continueLink); then sign in as the receptionist, open a cash shift, find
// the patient (registered by the test through the API), pick a doctor and two services (one of
// them twice), complete with a receipt and press "Chop etish" three times — with the desktop
// printer set, with a printer that is gone (the clinic's network printer takes it), and with
// neither (the hidden print frame).
(function () {
  "use strict";
  var e2e = window.tulporE2e;
  var cfg = window.tulporE2eConfig;
  var DESKTOP_PRINTER_KEY = "tulpor.desktop.printer";

  /** How many services the cart holds: the sum of its lines' quantities. */
  function cartCount() {
    var total = 0;
    var quantities = document.querySelectorAll("[data-testid=cart-quantity]");
    for (var i = 0; i < quantities.length; i++) total += Number(e2e.text(quantities[i])) || 0;
    return total;
  }

  function receiptDialog() {
    return e2e.dialog("Chek tayyor");
  }

  /** The clinic's printers as the receptionist's session reads them. */
  async function serverPrinters() {
    var session = JSON.parse(localStorage.getItem("tulpor.auth") || "null");
    var token = session && session.access_token;
    var response = await fetch(cfg.apiUrl + "/api/v1/thermal-printers", { headers: { Authorization: "Bearer " + token } });
    if (!response.ok) throw new Error("printer list: HTTP " + response.status);
    return response.json();
  }

  async function signIn(email, password) {
    var card = await e2e.waitFor("the sign-in page", function () {
      return document.querySelector("[data-testid=login-page]");
    });
    e2e.fill(await e2e.waitFor("Elektron pochta", function () { return e2e.field("Elektron pochta", card); }), email);
    e2e.fill(e2e.field("Parol", card), password);
    await e2e.click("Kirish", function () { return e2e.button("Kirish", card); });
  }

  function pressPrint() {
    return e2e.click("Chop etish", function () {
      var dialog = receiptDialog();
      return dialog && e2e.button("Chop etish", dialog);
    });
  }

  e2e.run([
    [
      "sign in as the administrator",
      async function () {
        await signIn(cfg.adminEmail, cfg.adminPassword);
        await e2e.waitFor("the administrator's first page", function () {
          return location.pathname !== "/login" && e2e.containing("a", "Sozlamalar");
        });
      },
    ],
    [
      "choose this computer's printer on the settings page",
      async function () {
        await e2e.click("Sozlamalar", function () { return e2e.containing("a", "Sozlamalar"); });
        // The settings frame first shows its first page; the printer link is used after that.
        await e2e.waitFor("the first settings page", function () { return location.pathname === "/settings/clinic"; });
        await e2e.click("Termal printer", function () { return e2e.containing("a", "Termal printer"); });
        var card = await e2e.waitFor("the desktop printer card", function () {
          return document.querySelector("[data-testid=desktop-printer-card]");
        });
        var select = await e2e.waitFor("the queue " + cfg.queue + " in the list", function () {
          var control = e2e.field("Bu kompyuterning printeri", card);
          if (!control || control.disabled) return null;
          return Array.prototype.some.call(control.options, function (o) { return o.value === cfg.queue; }) ? control : null;
        });
        e2e.log("printer choices: " + Array.prototype.map.call(select.options, function (o) { return o.value || "(none)"; }).join(", "));
        e2e.fill(select, cfg.queue);
        var toast = await e2e.waitFor("the confirmation toast", function () {
          return e2e.containing("[data-sonner-toast]", cfg.queue);
        });
        e2e.log("choice toast: " + e2e.text(toast));
        if (localStorage.getItem(DESKTOP_PRINTER_KEY) !== cfg.queue) throw new Error("the choice was not kept");
      },
    ],
    [
      "sign out",
      async function () {
        // The test takes its screenshot of the settings page, then hands over this link.
        await e2e.linkHandedOver(cfg.continueLink);
        await e2e.openMenu("the user menu", function () {
          return document.querySelector("button[aria-label='" + cfg.adminEmail + "']");
        });
        await e2e.click("Chiqish", function () { return e2e.containing("[role=menuitem]", "Chiqish"); });
        await e2e.waitFor("the sign-in page", function () { return document.querySelector("[data-testid=login-page]"); });
      },
    ],
    [
      "sign in",
      async function () {
        await signIn(cfg.email, cfg.password);
        await e2e.waitFor("the reception desk", function () {
          return location.pathname === "/reception" && document.querySelector("[data-testid=shift-bar]");
        });
      },
    ],
    [
      "open a shift",
      async function () {
        var bar = document.querySelector("[data-testid=shift-bar]");
        await e2e.click("Smenani ochish", function () { return e2e.button("Smenani ochish", bar); });
        var dialog = await e2e.waitFor("the open-shift dialog", function () { return e2e.dialog("Smenani ochish"); });
        await e2e.click("the operator " + cfg.operator, function () {
          return e2e.containing("[role=radio]", cfg.operator, dialog);
        });
        e2e.fill(await e2e.waitFor("PIN kod", function () { return e2e.field("PIN kod", dialog); }), cfg.pin);
        await e2e.click("Smenani ochish (submit)", function () { return e2e.button("Smenani ochish", dialog); });
        await e2e.waitFor("an open shift", function () {
          return e2e.containing("[data-testid=shift-bar]", "Smena ochiq");
        });
      },
    ],
    [
      "find the patient",
      async function () {
        var search = await e2e.waitFor("the patient search", function () {
          return e2e.field("Ism, familiya yoki telefon...");
        });
        e2e.fill(search, cfg.lastName);
        await e2e.click("the patient " + cfg.lastName, function () {
          return e2e.containing("li button", cfg.lastName);
        });
        await e2e.waitFor("the chosen patient", function () {
          return e2e.containing("[data-testid=selected-patient]", cfg.lastName);
        });
      },
    ],
    [
      "choose the doctor and the services",
      async function () {
        await e2e.click(cfg.doctor, function () { return e2e.containing("button", cfg.doctor); });
        for (var i = 0; i < cfg.services.length; i++) {
          var name = cfg.services[i];
          var count = i + 1;
          await e2e.click(name, function () { return e2e.containing("button", name); });
          // The next click waits until the cart holds this one.
          await e2e.waitFor(name + " in the cart", function () { return cartCount() === count; });
        }
        await e2e.click("= Jami", function () { return e2e.button("= Jami"); });
      },
    ],
    [
      "complete with a receipt",
      async function () {
        await e2e.click("Qabulni yakunlash", function () { return e2e.button("Qabulni yakunlash"); });
        var confirm = await e2e.waitFor("the confirmation", function () { return e2e.dialog("Qabulni yakunlash"); });
        await e2e.click("Chek bilan yakunlash", function () { return e2e.button("Chek bilan yakunlash", confirm); });
        var dialog = await e2e.waitFor("the receipt dialog", receiptDialog);
        e2e.log("receipt dialog: " + e2e.text(dialog));
      },
    ],
    [
      "print on the desktop printer",
      async function () {
        await pressPrint();
      },
    ],
    [
      "print with the desktop printer gone",
      async function () {
        localStorage.setItem(DESKTOP_PRINTER_KEY, cfg.missingQueue);
        await pressPrint();
      },
    ],
    [
      "print with neither printer",
      async function () {
        // The test removes the clinic's network printer once its job has arrived.
        await e2e.waitFor(
          "the network printer to be removed",
          async function () {
            var printers = await serverPrinters();
            return !printers.some(function (p) {
              return p.is_default && p.is_active && p.connection_type === "lan" && p.ip_address;
            });
          },
          180000,
        );
        localStorage.removeItem(DESKTOP_PRINTER_KEY);
        var frame = null;
        new MutationObserver(function (records, observer) {
          records.forEach(function (record) {
            record.addedNodes.forEach(function (node) {
              if (node.nodeName !== "IFRAME" || frame) return;
              frame = node;
              observer.disconnect();
              var doc = node.contentDocument;
              e2e.log(
                "print frame: " +
                  JSON.stringify({
                    ariaHidden: node.getAttribute("aria-hidden"),
                    title: doc ? doc.title : null,
                    text: doc ? e2e.text(doc.body) : null,
                  }),
              );
            });
          });
        }).observe(document.body, { childList: true });
        await pressPrint();
        await e2e.waitFor("the print frame", function () { return frame; });
      },
    ],
  ]);
})();
