import { cn } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";
import { journalMethodText } from "./method-text";
import type { FeedEntry } from "./feed-types";
import { amountToneClass, signedAmountText } from "./money-display";

const dash = (value: string | null | undefined) => (value && value.trim() !== "" ? value : "—");

export { dash };

/** The first item's name and "+<n>" for the others; every item "<name> ×<quantity>" in the tooltip. */
export function ItemsCell({ entry }: { entry: FeedEntry }) {
  const items = entry.items ?? [];
  const first = items[0];
  if (!first) return <span>—</span>;
  return (
    <span title={items.map((item) => `${item.name} ×${item.quantity}`).join("\n")}>
      {first.name}
      {items.length > 1 && <span className="ml-1 text-xs text-muted-foreground">{`+${items.length - 1}`}</span>}
    </span>
  );
}

export function AmountCell({ entry }: { entry: FeedEntry }) {
  return (
    <span className={cn("whitespace-nowrap font-medium tabular-nums", amountToneClass(entry.amount_uzs, entry.status))}>
      {signedAmountText(entry.amount_uzs)}
    </span>
  );
}

export function MethodText({ method }: { method: string | null }) {
  const { t } = useTranslation();
  if (!method) return <>—</>;
  return <>{journalMethodText(method, t)}</>;
}
