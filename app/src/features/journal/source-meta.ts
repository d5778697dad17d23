import { uzbekToCyrillic } from "@tulpor/i18n";
import type { LayoutRow } from "./feed-types";

/** The colour names a layout row may choose. */
export const COLOR_TONES = [
  "emerald", "violet", "sky", "indigo", "amber", "rose", "cyan", "slate", "blue", "green", "orange", "pink", "teal", "red",
] as const;
export type ColorTone = (typeof COLOR_TONES)[number];

/** Pale background, dark text and light border of each tone (literal class names, for the style build). */
const TONE_CLASSES: Readonly<Record<ColorTone, string>> = {
  emerald: "bg-emerald-50 text-emerald-800 border-emerald-200",
  violet: "bg-violet-50 text-violet-800 border-violet-200",
  sky: "bg-sky-50 text-sky-800 border-sky-200",
  indigo: "bg-indigo-50 text-indigo-800 border-indigo-200",
  amber: "bg-amber-50 text-amber-800 border-amber-200",
  rose: "bg-rose-50 text-rose-800 border-rose-200",
  cyan: "bg-cyan-50 text-cyan-800 border-cyan-200",
  slate: "bg-slate-50 text-slate-800 border-slate-200",
  blue: "bg-blue-50 text-blue-800 border-blue-200",
  green: "bg-green-50 text-green-800 border-green-200",
  orange: "bg-orange-50 text-orange-800 border-orange-200",
  pink: "bg-pink-50 text-pink-800 border-pink-200",
  teal: "bg-teal-50 text-teal-800 border-teal-200",
  red: "bg-red-50 text-red-800 border-red-200",
};

/** The swatch of a tone in the layout editor's palette. */
export const TONE_SWATCH: Readonly<Record<ColorTone, string>> = {
  emerald: "bg-emerald-500", violet: "bg-violet-500", sky: "bg-sky-500", indigo: "bg-indigo-500",
  amber: "bg-amber-500", rose: "bg-rose-500", cyan: "bg-cyan-500", slate: "bg-slate-500",
  blue: "bg-blue-500", green: "bg-green-500", orange: "bg-orange-500", pink: "bg-pink-500",
  teal: "bg-teal-500", red: "bg-red-500",
};

export const ICON_KEYS = [
  "wallet", "receipt", "stethoscope", "user", "arrow-down", "arrow-up", "arrow-right-left", "shield-check", "log-out", "log-in", "file-text",
] as const;
export type IconKey = (typeof ICON_KEYS)[number] | "document";

export function isColorTone(value: string | null | undefined): value is ColorTone {
  return typeof value === "string" && (COLOR_TONES as readonly string[]).includes(value);
}

export interface SourcePresentation {
  /** The label; null for a source without a layout row, which the page calls "Boshqa". */
  label: string | null;
  icon: IconKey;
  toneClass: string;
  sortOrder: number;
  visible: boolean;
}

const UNKNOWN: SourcePresentation = { label: null, icon: "document", toneClass: TONE_CLASSES.slate, sortOrder: Number.MAX_SAFE_INTEGER, visible: true };

/**
 * The layout row's label in the reader's language when the row has one (Uzbek in Cyrillic written
 * from the Latin one), else its Uzbek (Latin) label, else its key. Without a language: the Latin
 * label, which the layout editor edits.
 */
export function layoutLabel(row: Pick<LayoutRow, "display_label_i18n" | "source_key">, language?: string): string {
  const latin = row.display_label_i18n["uz-Latn"]?.trim();
  if (language && language !== "uz-Latn") {
    const own = row.display_label_i18n[language]?.trim();
    if (own) return own;
    if (language === "uz-Cyrl" && latin) return uzbekToCyrillic(latin);
  }
  return latin ? latin : row.source_key;
}

/** How every source is named, drawn and ordered, rebuilt from the effective layout. */
export function rebuildSourceMeta(layout: readonly LayoutRow[], language?: string): Map<string, SourcePresentation> {
  const meta = new Map<string, SourcePresentation>();
  for (const row of layout) {
    meta.set(row.source_key, {
      label: layoutLabel(row, language),
      icon: (ICON_KEYS as readonly string[]).includes(row.icon_key) ? (row.icon_key as IconKey) : "document",
      toneClass: isColorTone(row.color_tone) ? TONE_CLASSES[row.color_tone] : TONE_CLASSES.slate,
      sortOrder: row.sort_order,
      visible: row.is_visible,
    });
  }
  return meta;
}

export function sourceMeta(meta: ReadonlyMap<string, SourcePresentation>, source: string): SourcePresentation {
  return meta.get(source) ?? UNKNOWN;
}
