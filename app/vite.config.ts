/// <reference types="vitest/config" />
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";

// The build-time settings (VITE_API_URL, VITE_SUPABASE_URL, VITE_SUPABASE_ANON_KEY,
// VITE_DEMO_MAIL_DOMAIN, VITE_PORTAL_URL) come from the environment; the Makefile exports them.
export default defineConfig({
  plugins: [react(), tailwindcss()],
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
