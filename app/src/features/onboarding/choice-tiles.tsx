import { cn } from "@tulpor/ui-web";
import type { Tile } from "./onboarding-form";

interface ChoiceTilesProps {
  tiles: readonly Tile[];
  value: string;
  onChange: (value: string) => void;
  columns: string;
  label: (tile: Tile) => string;
  hint?: (tile: Tile) => string;
}

/** One choice among tiles; the chosen tile is outlined. */
export function ChoiceTiles({ tiles, value, onChange, columns, label, hint }: ChoiceTilesProps) {
  return (
    <div role="radiogroup" className={cn("grid gap-3", columns)}>
      {tiles.map((tile) => {
        const chosen = tile.value === value;
        return (
          <button
            key={tile.value}
            type="button"
            role="radio"
            aria-checked={chosen}
            onClick={() => onChange(tile.value)}
            className={cn(
              "flex flex-col items-start rounded-lg border p-4 text-left transition-colors",
              chosen ? "border-primary bg-primary/5 ring-2 ring-primary/30" : "border-border hover:bg-muted",
            )}
          >
            <span className="text-sm font-medium">{label(tile)}</span>
            {hint && tile.hint !== undefined && <span className="mt-1 text-xs text-muted-foreground">{hint(tile)}</span>}
          </button>
        );
      })}
    </div>
  );
}
