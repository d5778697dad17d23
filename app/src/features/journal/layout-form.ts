import type { LayoutRow } from "./feed-types";
import { isColorTone, layoutLabel } from "./source-meta";

/** The editable fields of one source's card. */
export interface LayoutDraft {
  label: string;
  colorTone: string;
  sortOrder: string;
  visible: boolean;
}

export interface OverrideBody {
  source_key: string;
  display_label_i18n?: Record<string, string> | null;
  color_tone?: string | null;
  sort_order?: number | null;
  is_visible?: boolean | null;
}

export function draftOf(row: LayoutRow): LayoutDraft {
  return {
    label: layoutLabel(row),
    colorTone: isColorTone(row.color_tone) ? row.color_tone : "slate",
    sortOrder: String(row.sort_order),
    visible: row.is_visible,
  };
}

/** Label, colour, order and visibility all locked: the card has nothing to save. */
export function fullyLocked(row: LayoutRow): boolean {
  return row.is_locked_label && row.is_locked_color && row.is_locked_order && row.is_locked_visible;
}

/** A typed order; anything that is not a whole number gives 0. */
export function readSortOrder(text: string): number {
  const value = Number(text.trim());
  return Number.isInteger(value) ? value : 0;
}

/** The override sent for a card: every unlocked field, locked ones left out. */
export function overrideBody(row: LayoutRow, draft: LayoutDraft): OverrideBody {
  const body: OverrideBody = { source_key: row.source_key };
  if (!row.is_locked_label) body.display_label_i18n = { "uz-Latn": draft.label.trim() };
  if (!row.is_locked_color) body.color_tone = draft.colorTone;
  if (!row.is_locked_order) body.sort_order = readSortOrder(draft.sortOrder);
  if (!row.is_locked_visible) body.is_visible = draft.visible;
  return body;
}
