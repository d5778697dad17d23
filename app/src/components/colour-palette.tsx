import { cn } from "@tulpor/ui-web";
import { COLOUR_PALETTE } from "../features/shift-settings/operator-roles";

/** A row of colour swatches; the chosen one is ringed. */
export function ColourPalette({ value, onChange, label }: { value: string; onChange: (colour: string) => void; label: string }) {
  return (
    <div className="flex flex-col gap-1.5 text-sm font-medium">
      <span>{label}</span>
      <div className="flex flex-wrap gap-2" role="radiogroup" aria-label={label}>
        {COLOUR_PALETTE.map((colour) => (
          <button
            key={colour}
            type="button"
            role="radio"
            aria-checked={value === colour}
            aria-label={colour}
            onClick={() => onChange(colour)}
            className={cn(
              "h-7 w-7 rounded-full border-2",
              value === colour ? "border-foreground ring-2 ring-offset-2 ring-offset-background" : "border-transparent",
            )}
            style={{ backgroundColor: colour }}
          />
        ))}
      </div>
    </div>
  );
}
