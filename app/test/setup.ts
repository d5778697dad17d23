import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";
import { setupLanguages } from "../src/lib/i18n";

// Lets React know the tests wrap their updates in act().
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

setupLanguages();

afterEach(() => {
  cleanup();
});
