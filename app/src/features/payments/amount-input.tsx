import { FIELD_CLASS, cn } from "@tulpor/ui-web";
import { readAmount } from "@tulpor/utils";
import { useEffect, useId, useState } from "react";

export interface AmountInputProps {
  /** The amount the field stands for; 0 shows as an empty field. */
  value: number;
  /** Called with every readable amount typed; a refused text is kept in the field with its message. */
  onValue: (amount: number) => void;
  /** Told whether the field now holds text that cannot be read as an amount. */
  onRefused?: (refused: boolean) => void;
  label: string;
  className?: string;
}

const textOf = (amount: number) => (amount === 0 ? "" : String(amount));

/**
 * A money field for an amount kept as a number: reads what a person types ("20 000", "20.000",
 * "20,000"), keeps the typed text while it cannot be read and says why under the field.
 */
export function AmountInput({ value, onValue, onRefused, label, className }: AmountInputProps) {
  const [text, setText] = useState(() => textOf(value));
  const [shownValue, setShownValue] = useState(value);
  const messageId = useId();
  const reading = readAmount(text);
  const refused = !reading.ok;

  // A value set from outside (a leg removed before this one, a discount cut to the line) replaces
  // what was typed; the typed text stays while it reads as the value.
  if (value !== shownValue) {
    setShownValue(value);
    const typed = readAmount(text);
    if (!(typed.ok && typed.value === value)) setText(textOf(value));
  }

  useEffect(() => {
    onRefused?.(refused);
  }, [refused, onRefused]);

  return (
    <div className="flex flex-col gap-1">
      <input
        aria-label={label}
        aria-invalid={refused}
        aria-describedby={refused ? messageId : undefined}
        className={cn(FIELD_CLASS, "tabular-nums", refused && "border-red-500", className)}
        inputMode="numeric"
        placeholder="0"
        value={text}
        onChange={(event) => {
          const typed = event.target.value;
          setText(typed);
          const read = readAmount(typed);
          if (read.ok && read.value !== value) onValue(read.value);
        }}
      />
      {!reading.ok && (
        <span id={messageId} role="alert" className="text-xs text-red-600 dark:text-red-400">
          {reading.message}
        </span>
      )}
    </div>
  );
}
