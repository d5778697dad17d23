import { FIELD_CLASS, cn } from "@tulpor/ui-web";
import type { ReactNode } from "react";
import { pinDigits } from "../features/shifts/pin-digits";

export interface PinFieldProps {
  label: ReactNode;
  value: string;
  onChange: (pin: string) => void;
  onEnter?: () => void;
  autoFocus?: boolean;
  invalid?: boolean;
}

/**
 * A masked PIN field that keeps digits only, at most eight. The length is cut after the digits are
 * taken (no maxLength), so a pasted "1234-5678" keeps all eight digits. The PIN lives only in
 * component state.
 */
export function PinField({ label, value, onChange, onEnter, autoFocus, invalid }: PinFieldProps) {
  return (
    <label className="flex flex-col gap-1.5 text-sm font-medium">
      {label}
      <input
        type="password"
        inputMode="numeric"
        autoComplete="off"
        autoFocus={autoFocus}
        className={cn(FIELD_CLASS, "tracking-widest", invalid && "border-red-500")}
        value={value}
        onChange={(event) => onChange(pinDigits(event.target.value))}
        onKeyDown={(event) => {
          if (event.key === "Enter" && onEnter) onEnter();
        }}
      />
    </label>
  );
}
