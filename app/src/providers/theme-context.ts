import { createContext, useContext } from "react";

export const THEMES = ["light", "ice", "dark", "system"] as const;
export type Theme = (typeof THEMES)[number];
export type AppliedTheme = Exclude<Theme, "system">;

export const THEME_STORAGE_KEY = "tulpor-theme";
export const DEFAULT_THEME: Theme = "system";

export interface ThemeState {
  theme: Theme;
  applied: AppliedTheme;
  setTheme(theme: Theme): void;
}

export const ThemeContext = createContext<ThemeState>({
  theme: DEFAULT_THEME,
  applied: "light",
  setTheme: () => undefined,
});

export function useTheme(): ThemeState {
  return useContext(ThemeContext);
}
