import { cn } from "@tulpor/ui-web";
import { operatorInitials } from "../features/shift-settings/operator-roles";

/** The round mark of a shift operator: two capital letters in white on the operator's colour. */
export function OperatorMark({ name, color, className }: { name: string; color?: string | null; className?: string }) {
  return (
    <span
      aria-hidden
      className={cn(
        "inline-flex h-8 w-8 shrink-0 items-center justify-center rounded-full text-xs font-semibold text-white",
        !color && "bg-primary",
        className,
      )}
      style={color ? { backgroundColor: color } : undefined}
    >
      {operatorInitials(name)}
    </span>
  );
}
