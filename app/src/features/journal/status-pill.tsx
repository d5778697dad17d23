import { cn } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";
import { TONE_CLASS, statusMeta } from "./journal-labels";

/** A status's label in its colour; an unknown status shows its code. */
export function StatusPill({ status }: { status: string }) {
  const { t } = useTranslation();
  const meta = statusMeta(status);
  return (
    <span className={cn("inline-flex whitespace-nowrap rounded-full border px-2 py-0.5 text-xs font-medium", TONE_CLASS[meta?.tone ?? "grey"])}>
      {meta ? t(meta.labelKey, meta.label) : status}
    </span>
  );
}
