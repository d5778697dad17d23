import type { BookableService } from "@tulpor/api-client";

/** A service's name: Uzbek (Latin), else its first text, else "xizmat". */
export function serviceName(service: Pick<BookableService, "name_i18n">): string {
  const names = service.name_i18n as Record<string, string | undefined>;
  return names["uz-Latn"] ?? Object.values(names).find((text) => text && text.trim() !== "") ?? "xizmat";
}
