import { defineConfig } from "vitest/config";

// `npm test`: the unit tests of every workspace. The browser end-to-end tests have their own
// configuration (e2e/browser) because they need the built server.
export default defineConfig({
  test: {
    projects: [
      {
        test: {
          name: "packages",
          include: ["packages/*/src/**/*.test.ts"],
          environment: "node",
        },
      },
      "app/vite.config.ts",
      {
        test: {
          name: "server-data",
          include: ["server/data/**/*.test.ts"],
          environment: "node",
        },
      },
    ],
  },
});
