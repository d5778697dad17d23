import { createContext, useContext } from "react";

export const APPEARANCE_STORAGE_KEY = "tulpor-appearance";

export type FontFamilyKey = "default" | "system" | "serif" | "mono" | "rounded";

export type AppearanceBackground =
  | { kind: "theme" }
  | { kind: "preset"; key: string }
  | { kind: "custom"; h: number; s: number; l: number };

/** Per-device look of the interface, stored as JSON under `tulpor-appearance`. */
export interface AppearanceSettings {
  fontFamily: FontFamilyKey;
  fontScale: number;
  fontWeight: "normal" | "medium";
  background: AppearanceBackground;
  sidebarGroupOrder: string[];
  sidebarItemOrder: Record<string, string[]>;
}

export const DEFAULT_APPEARANCE: AppearanceSettings = {
  fontFamily: "default",
  fontScale: 1,
  fontWeight: "normal",
  background: { kind: "theme" },
  sidebarGroupOrder: [],
  sidebarItemOrder: {},
};

export interface AppearanceState {
  settings: AppearanceSettings;
  /** Merges and stores at once. */
  set(partial: Partial<AppearanceSettings>): void;
  /** Removes the stored settings and returns to the defaults. */
  reset(): void;
}

export const AppearanceContext = createContext<AppearanceState>({
  settings: DEFAULT_APPEARANCE,
  set: () => undefined,
  reset: () => undefined,
});

export function useAppearance(): AppearanceState {
  return useContext(AppearanceContext);
}
