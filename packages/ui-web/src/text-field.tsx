import { useId, type InputHTMLAttributes, type ReactNode } from "react";
import { cn } from "./cn";

/** The look of every single-line input and select of the forms. */
export const FIELD_CLASS =
  "h-10 w-full rounded-md border border-border bg-background px-3 text-sm outline-none focus-visible:border-primary focus-visible:ring-2 focus-visible:ring-primary/30";

export interface TextFieldProps extends InputHTMLAttributes<HTMLInputElement> {
  label: ReactNode;
  /** Why the value is refused, shown under the field; the field is marked invalid. */
  error?: string;
}

/** A labelled input: the label text above the field, the whole label clickable. */
export function TextField({ label, className, error, ...props }: TextFieldProps) {
  const errorId = useId();
  const field = (
    <label className="flex flex-col gap-1.5 text-sm font-medium">
      {label}
      <input
        className={cn(FIELD_CLASS, error && "border-red-600", className)}
        aria-invalid={error ? true : undefined}
        aria-describedby={error ? errorId : undefined}
        {...props}
      />
    </label>
  );
  if (!error) return field;
  return (
    <div className="flex flex-col gap-1">
      {field}
      <span id={errorId} className="text-xs text-red-600">
        {error}
      </span>
    </div>
  );
}
