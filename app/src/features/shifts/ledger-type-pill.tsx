import type { LedgerDirection } from "@tulpor/api-client";
import { cn } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { ArrowDown, ArrowUp } from "lucide-react";

/** Money in (down, into the drawer or safe) or out (up), drawn by the interface, not by a font. */
export function DirectionArrow({ direction, className }: { direction: LedgerDirection; className?: string }) {
  const Arrow = direction === "in" ? ArrowDown : ArrowUp;
  return <Arrow className={cn("h-3.5 w-3.5 shrink-0", className)} aria-hidden data-direction={direction} />;
}

/** An entry's type as a pill: an arrow and the label, green for money in, red for money out. */
export function LedgerTypePill({ direction, label }: { direction: LedgerDirection; label: string }) {
  return (
    <span
      className={cn(
        "inline-flex items-center gap-1 whitespace-nowrap rounded-full px-2 py-0.5 text-xs font-medium",
        direction === "in"
          ? "bg-emerald-100 text-emerald-800 dark:bg-emerald-900/40 dark:text-emerald-300"
          : "bg-red-100 text-red-800 dark:bg-red-900/40 dark:text-red-300",
      )}
    >
      <DirectionArrow direction={direction} />
      {label}
    </span>
  );
}

/** "+" or "−" and the grouped amount. */
export function signedAmount(direction: LedgerDirection, amount: number): string {
  return `${direction === "in" ? "+" : "−"}${formatUzs(Math.abs(amount))}`;
}
