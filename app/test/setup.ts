import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";
import { setupLanguages } from "../src/lib/i18n";

setupLanguages();

afterEach(() => {
  cleanup();
});
