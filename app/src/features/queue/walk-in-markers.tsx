import { cn } from "@tulpor/ui-web";
import { Check } from "lucide-react";

/** The dialog's numbered step markers: passed steps ticked, the current one highlighted. */
export function WalkInMarkers({ labels, current }: { labels: readonly string[]; current: number }) {
  return (
    <ol className="flex items-center gap-3" data-testid="walk-in-markers">
      {labels.map((label, index) => {
        const passed = index < current;
        const here = index === current;
        return (
          <li key={label} className="flex items-center gap-2 text-sm" aria-current={here ? "step" : undefined}>
            <span
              className={cn(
                "flex h-7 w-7 items-center justify-center rounded-full border text-xs font-semibold",
                passed && "border-emerald-600 bg-emerald-600 text-white",
                here && "border-primary bg-primary text-primary-foreground",
                !passed && !here && "border-border text-muted-foreground",
              )}
            >
              {passed ? <Check className="h-4 w-4" aria-label="✓" /> : index + 1}
            </span>
            <span className={cn(here ? "font-semibold" : "text-muted-foreground")}>{label}</span>
          </li>
        );
      })}
    </ol>
  );
}
