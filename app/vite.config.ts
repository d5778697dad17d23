/// <reference types="vitest/config" />
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig, type Plugin } from "vite";

// The build-time settings (VITE_API_URL, VITE_SUPABASE_URL, VITE_SUPABASE_ANON_KEY,
// VITE_DEMO_MAIL_DOMAIN, VITE_PORTAL_URL) come from the environment; the Makefile exports them.

/** The clinic server that `npm run dev` forwards to (a running `tulpor-server`). */
const DEV_SERVER_TARGET = process.env.TULPOR_DEV_SERVER ?? "http://127.0.0.1:4000";

/** Service paths of the clinic server; the dev server forwards them so the page stays same-origin. */
const SERVER_PATHS = ["/api", "/auth", "/rest", "/storage", "/realtime"];

/**
 * In development the page is served by Vite, which forwards the service paths to the clinic
 * server; the same-origin marker (which the clinic server itself puts into the pages it serves)
 * tells the interface to talk to the page's own origin.
 */
function sameOriginInDevelopment(): Plugin {
  return {
    name: "tulpor-same-origin-dev",
    apply: "serve",
    transformIndexHtml: () => [{ tag: "meta", attrs: { name: "tulpor-api", content: "same-origin" }, injectTo: "head-prepend" }],
  };
}

export default defineConfig({
  plugins: [react(), tailwindcss(), sameOriginInDevelopment()],
  server: {
    proxy: Object.fromEntries(SERVER_PATHS.map((path) => [path, { target: DEV_SERVER_TARGET, ws: path === "/realtime" }])),
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // The entry page's content security policy allows scripts from 'self' only.
    modulePreload: { polyfill: false },
  },
  test: {
    name: "app",
    root: import.meta.dirname,
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    setupFiles: ["./test/setup.ts"],
  },
});
