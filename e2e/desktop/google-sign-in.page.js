// Google sign-in in the desktop window (loaded after page-driver.js):
// "Google bilan davom etish" opens the consent address in the system browser (the test's stand-in
// browser), which comes back through the tulpor:// link; the running window signs in and shows the
// dashboard. Then the queue page's "Ekran ko'rinishi" opens the waiting-room display.
(function () {
  "use strict";
  var e2e = window.tulporE2e;

  e2e.run([
    [
      "start Google sign-in",
      async function () {
        var card = await e2e.waitFor("the sign-in page", function () {
          return document.querySelector("[data-testid=login-page]");
        });
        await e2e.click("Google bilan davom etish", function () { return e2e.button("Google bilan davom etish", card); });
      },
    ],
    [
      "signed in by the link",
      async function () {
        await e2e.waitFor(
          "the dashboard",
          function () { return location.pathname === "/dashboard" && e2e.containing("a", "Navbat"); },
          240000,
        );
        var session = JSON.parse(localStorage.getItem("tulpor.auth") || "null");
        e2e.log("signed in as: " + (session && session.user ? session.user.email : "(nobody)"));
      },
    ],
    [
      "open the waiting-room display",
      async function () {
        await e2e.click("Navbat", function () { return e2e.containing("a", "Navbat"); });
        // A page may open a window only from a person's click: the test clicks with the pointer
        // (xdotool) at the place logged here, in the window's own coordinates.
        var display = await e2e.waitFor("Ekran ko'rinishi", function () { return e2e.button("Ekran ko'rinishi"); });
        var rect = display.getBoundingClientRect();
        e2e.log("display button at: " + Math.round(rect.left + rect.width / 2) + " " + Math.round(rect.top + rect.height / 2));
      },
    ],
  ]);
})();
