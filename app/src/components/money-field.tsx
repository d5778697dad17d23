import { FIELD_CLASS, cn } from "@tulpor/ui-web";
import type { AmountReading } from "@tulpor/utils";
import { useId, type InputHTMLAttributes, type ReactNode } from "react";

export interface MoneyFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange"> {
  label: ReactNode;
  value: string;
  onChange: (text: string) => void;
  /** The field's reading (readAmount); a refused one is shown under the field and marks it. */
  reading: AmountReading;
  /** Class of the input beside the field class, e.g. a narrower width. */
  inputClassName?: string;
}

/**
 * A typed amount of so'm as the person types it; the text is kept as typed and the reading's
 * refusal ("Summani raqamlarda kiriting…") stands at the field, so the dialog can block its action
 * without guessing another number.
 */
export function MoneyField({ label, value, onChange, reading, inputClassName, className, ...props }: MoneyFieldProps) {
  const messageId = useId();
  const refused = !reading.ok;
  return (
    <div className={cn("flex flex-col gap-1", className)}>
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {label}
        <input
        inputMode="numeric"
        autoComplete="off"
        {...props}
        className={cn(FIELD_CLASS, inputClassName, refused && "border-red-500")}
        aria-invalid={refused}
        aria-describedby={refused ? messageId : undefined}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        />
      </label>
      {!reading.ok && (
        <span id={messageId} role="alert" className="text-xs text-red-600 dark:text-red-400">
          {reading.message}
        </span>
      )}
    </div>
  );
}
