import { useQuery } from "@tanstack/react-query";
import { cn } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";

export type CashierSource = "cash_drawer" | "safe";

/** "Pul qayerdan olinsin?": the day's takings in the drawer or the safe, with the safe's balance. */
export function SourcePicker({ value, onChange, amount }: { value: CashierSource; onChange: (source: CashierSource) => void; amount: number }) {
  const { t } = useTranslation();
  const safe = useQuery({ queryKey: ["cashier", "safe-balance", "all"], queryFn: () => api.cashier.safeBalance(), refetchInterval: 60_000 });
  const balance = safe.data?.safe_balance_uzs ?? 0;
  const short = safe.data !== undefined && amount > 0 && balance < amount;
  const tile = (source: CashierSource, title: string, hint: string, dim: boolean) => (
    <button
      type="button"
      role="radio"
      aria-checked={value === source}
      className={cn(
        "flex flex-1 flex-col items-start rounded-lg border px-3 py-2 text-left text-sm",
        value === source ? "border-2 border-primary" : "border-border hover:bg-muted",
        dim && "opacity-50",
      )}
      onClick={() => onChange(source)}
    >
      <span className="font-medium">{title}</span>
      <span className="text-xs text-muted-foreground">{hint}</span>
    </button>
  );
  return (
    <div className="flex flex-col gap-1.5">
      <span className="text-sm font-medium">{t("cashier.page.source.label", "Pul qayerdan olinsin?")}</span>
      <div className="flex gap-2" role="radiogroup" aria-label={t("cashier.page.source.label", "Pul qayerdan olinsin?")}>
        {tile("cash_drawer", t("cashier.page.source.drawer", "Bugungi tushum"), t("cashier.page.source.drawerHint", "Kassadan (bugungi tx'lardan)"), false)}
        {tile(
          "safe",
          t("cashier.page.source.safe", "Seyf"),
          t("cashier.page.source.safeHint", "Mavjud: {{amount}} so'm", { amount: formatUzs(balance) }),
          short,
        )}
      </div>
      {value === "safe" && short && (
        <p className="text-xs text-amber-700 dark:text-amber-400" role="alert">
          {t("cashier.page.source.short", "Seyfda yetarli pul yo'q. Mavjud {{balance}} so'm, kerak {{amount}} so'm.", {
            balance: formatUzs(balance),
            amount: formatUzs(amount),
          })}
        </p>
      )}
    </div>
  );
}
