// The update offer in the desktop window (loaded after page-driver.js): waits for the toast
// "Yangi versiya mavjud (…)" and presses "Yangilash". Everything the test reads afterwards is
// logged the moment it happens, because a successful update restarts the program at once:
//   "progress: <downloaded>/<total>"   each updater.progress event the host sends the page
//   "toast: <text>"                    each new text of the update's toasts
// The script runs again in the restarted program, where it only logs "page started" (no offer
// comes for the version now running, and the wait for one outlasts the test).
(function () {
  "use strict";
  var e2e = window.tulporE2e;
  var seen = {};

  window.__TULPOR_HOST__.listen("updater.progress", function (progress) {
    e2e.log("progress: " + progress.downloaded + "/" + progress.total);
  });
  new MutationObserver(function () {
    var toasts = document.querySelectorAll("[data-sonner-toast]");
    for (var i = 0; i < toasts.length; i++) {
      var title = toasts[i].querySelector("[data-title]");
      var text = e2e.text(title || toasts[i]);
      if (/^(Yangilanmoqda|Yangilandi|Yangilashda xato)/.test(text) && !seen[text]) {
        seen[text] = true;
        e2e.log("toast: " + text);
      }
    }
  }).observe(document.body, { childList: true, subtree: true, characterData: true });
  e2e.log("page started");

  e2e.run([
    [
      "the update is offered",
      async function () {
        var offer = await e2e.waitFor(
          "the update offer",
          function () { return e2e.containing("[data-sonner-toast]", "Yangi versiya mavjud"); },
          900000,
        );
        var title = offer.querySelector("[data-title]");
        e2e.log("offer: " + e2e.text(title || offer));
      },
    ],
    [
      "Yangilash pressed",
      async function () {
        await e2e.click("Yangilash", function () { return e2e.button("Yangilash"); });
      },
    ],
  ]);
})();
