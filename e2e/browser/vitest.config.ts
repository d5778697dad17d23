import { defineConfig } from "vitest/config";

// `npm run e2e`: the built interface served by the real server, driven in Debian's Chromium.
// One server for the whole run (fixtures/server.ts); test files run one after another, which
// suits a 2-core machine and keeps start-up times generous rather than racing.
export default defineConfig({
  test: {
    name: "e2e-browser",
    root: import.meta.dirname,
    include: ["tests/**/*.e2e.ts"],
    globalSetup: ["./fixtures/server.ts"],
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 180_000,
  },
});
