import type { InputHTMLAttributes, ReactNode } from "react";
import { cn } from "./cn";

/** The look of every single-line input and select of the forms. */
export const FIELD_CLASS =
  "h-10 w-full rounded-md border border-border bg-background px-3 text-sm outline-none focus-visible:border-primary focus-visible:ring-2 focus-visible:ring-primary/30";

export interface TextFieldProps extends InputHTMLAttributes<HTMLInputElement> {
  label: ReactNode;
}

/** A labelled input: the label text above the field, the whole label clickable. */
export function TextField({ label, className, ...props }: TextFieldProps) {
  return (
    <label className="flex flex-col gap-1.5 text-sm font-medium">
      {label}
      <input className={cn(FIELD_CLASS, className)} {...props} />
    </label>
  );
}
