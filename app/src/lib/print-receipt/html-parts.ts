import { escapeHtml } from "./html-escape";

/** Pieces the receipt templates are made of; every text given here is escaped. */

/** A dashed rule. */
export const RULE = `<div class="line"></div>`;

/** A block of text with the given classes. */
export function block(classes: string, text: string): string {
  return `<div class="${classes}">${escapeHtml(text)}</div>`;
}

/** Label on the left, value on the right; the value may be bold. */
export function row(label: string, value: string, options: { bold?: boolean; boldValue?: boolean } = {}): string {
  const rowClass = options.bold ? "row bold" : "row";
  const valueHtml = options.boldValue ? `<b>${escapeHtml(value)}</b>` : escapeHtml(value);
  return `<div class="${rowClass}"><span>${escapeHtml(label)}</span><span>${valueHtml}</span></div>`;
}

/** "—" for an empty patient name. */
export function nameOrDash(name: string | null | undefined): string {
  const trimmed = name?.trim() ?? "";
  return trimmed === "" ? "—" : trimmed;
}

/** True when the optional text is given and not empty. */
export function given(text: string | null | undefined): text is string {
  return typeof text === "string" && text.trim() !== "";
}
