import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const ROOT = resolve(import.meta.dirname, "../../../..");
const SOURCES = ["app/src", "app/index.html", "packages/ui-web/src", "packages/i18n/src"];

/**
 * Pictographs and emoji are drawn from whatever colour-emoji font the machine has; a plain Debian
 * desktop has none and shows an empty box. The interface draws such marks as its own icons.
 */
const FONT_DEPENDENT = /[\p{Extended_Pictographic}\u{FE0F}]/gu;
/** Latin-1 marks such as "©" are pictographs by class but in every text font. */
const isFontDependent = (glyph: string) => (glyph.codePointAt(0) ?? 0) > 0xff;

/**
 * Files whose pictographs belong to another area's open change; each entry names the glyph still
 * there. An entry whose glyph is gone fails the test, so the list only ever shrinks.
 */
const PENDING: Readonly<Record<string, string[]>> = {};

function files(path: string): string[] {
  const full = join(ROOT, path);
  if (statSync(full).isFile()) return [path];
  return readdirSync(full).flatMap((name) => files(join(path, name)));
}

describe("glyphs that depend on the machine's fonts", () => {
  it("appear nowhere in the interface's sources", () => {
    const found: Record<string, string[]> = {};
    for (const file of SOURCES.flatMap(files)) {
      if (!/\.(tsx?|html|css)$/.test(file) || /\.test\.tsx?$/.test(file)) continue;
      const glyphs = (readFileSync(join(ROOT, file), "utf8").match(FONT_DEPENDENT) ?? []).filter(isFontDependent);
      if (glyphs.length > 0) found[relative(ROOT, join(ROOT, file))] = [...new Set(glyphs)];
    }
    expect(found).toEqual(PENDING);
  });
});
