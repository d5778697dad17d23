import { defineConfig } from "vitest/config";

// `npm run e2e`: the built interface served by the real server, driven in Debian's Chromium.
// The demo clinic is seeded once (fixtures/server.ts); each test file then gets its own server
// on its own copy of it (fixtures/own-clinic.ts) and its own browser, so files are independent
// and two run side by side, which suits a 2-core machine. Timeouts are generous: a loaded machine
// may be slow, never wrong.
export default defineConfig({
  test: {
    name: "e2e-browser",
    root: import.meta.dirname,
    include: ["tests/**/*.e2e.ts"],
    globalSetup: ["./fixtures/server.ts"],
    setupFiles: ["./fixtures/own-clinic.ts"],
    fileParallelism: true,
    maxWorkers: 2,
    testTimeout: 120_000,
    hookTimeout: 180_000,
  },
});
