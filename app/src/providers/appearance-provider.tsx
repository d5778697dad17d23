import { useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import {
  APPEARANCE_STORAGE_KEY,
  AppearanceContext,
  DEFAULT_APPEARANCE,
  type AppearanceSettings,
  type FontFamilyKey,
} from "./appearance-context";

const FONT_STACKS: Record<FontFamilyKey, string> = {
  default: "'Geist Sans', system-ui, -apple-system, sans-serif",
  system: "system-ui, -apple-system, 'Segoe UI', Roboto, sans-serif",
  serif: "Georgia, 'Times New Roman', 'Noto Serif', serif",
  mono: "'Geist Mono', ui-monospace, 'SFMono-Regular', Menlo, monospace",
  rounded: "'Segoe UI', 'SF Pro Rounded', Nunito, system-ui, sans-serif",
};

/** A stored object is merged over the defaults; unreadable storage gives the defaults. */
function readStoredAppearance(): AppearanceSettings {
  try {
    const raw = localStorage.getItem(APPEARANCE_STORAGE_KEY);
    if (!raw) return DEFAULT_APPEARANCE;
    const stored: unknown = JSON.parse(raw);
    if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return DEFAULT_APPEARANCE;
    return { ...DEFAULT_APPEARANCE, ...(stored as Partial<AppearanceSettings>) };
  } catch {
    return DEFAULT_APPEARANCE;
  }
}

function applyFonts(settings: AppearanceSettings): void {
  const root = document.documentElement;
  // A stored key from another version may be unknown: the default stack then applies.
  const stacks: Partial<Record<string, string>> = FONT_STACKS;
  root.style.setProperty("--font-app", stacks[settings.fontFamily] ?? FONT_STACKS.default);
  root.style.setProperty("--font-weight-base", settings.fontWeight === "medium" ? "500" : "400");
  const scale = settings.fontScale;
  if (Number.isFinite(scale) && scale > 0 && scale !== 1) root.style.fontSize = `${Math.round(scale * 100)}%`;
  else root.style.removeProperty("font-size");
}

/**
 * The personal appearance settings. Fonts apply here; page colours other than the theme's
 * (background presets and custom colours) arrive with the appearance settings page.
 */
export function AppearanceProvider({ children }: { children: ReactNode }) {
  const [settings, setSettings] = useState<AppearanceSettings>(readStoredAppearance);

  useEffect(() => applyFonts(settings), [settings]);

  const set = useCallback((partial: Partial<AppearanceSettings>) => {
    setSettings((current) => {
      const next = { ...current, ...partial };
      try {
        localStorage.setItem(APPEARANCE_STORAGE_KEY, JSON.stringify(next));
      } catch {
        // Applies to this page even when it cannot be stored.
      }
      return next;
    });
  }, []);

  const reset = useCallback(() => {
    try {
      localStorage.removeItem(APPEARANCE_STORAGE_KEY);
    } catch {
      // Nothing stored, nothing to remove.
    }
    setSettings(DEFAULT_APPEARANCE);
  }, []);

  const value = useMemo(() => ({ settings, set, reset }), [settings, set, reset]);
  return <AppearanceContext.Provider value={value}>{children}</AppearanceContext.Provider>;
}
