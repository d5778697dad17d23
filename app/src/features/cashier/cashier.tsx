import type { CashRegister } from "@tulpor/api-client";
import { Button, Card } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DrawerPanelDialog } from "../shifts/drawer-panel-dialog";
import { EncashDialog } from "../shifts/encash-dialog";
import { SafePanelDialog } from "../shifts/safe-panel-dialog";
import { ShiftBar } from "../shifts/shift-bar";

type CashDialog = "drawer" | "safe" | "encash" | null;

/**
 * The cash desk; for now the register choice, the chosen register's shift bar (open, close,
 * history) and the drawer, safe and encashment dialogs of that register.
 */
export function CashierPage() {
  const { t } = useTranslation();
  const [register, setRegister] = useState<CashRegister>("reception");
  const [dialog, setDialog] = useState<CashDialog>(null);
  return (
    <section className="mx-auto flex max-w-6xl flex-col gap-4 p-6" data-testid="cashier-page">
      <h1 className="text-2xl font-semibold">{t("nav.cashier", "Kassa")}</h1>
      <div className="flex flex-wrap items-center gap-2">
        {(
          [
            ["reception", t("cashier.register.reception", "Qabulxona")],
            ["inpatient", t("cashier.register.inpatient", "Statsionar")],
          ] as const
        ).map(([value, label]) => (
          <Button
            key={value}
            size="sm"
            variant={register === value ? "primary" : "outline"}
            aria-pressed={register === value}
            onClick={() => setRegister(value)}
          >
            {label}
          </Button>
        ))}
        <span className="mx-2 h-6 w-px bg-border" aria-hidden />
        <Button size="sm" variant="outline" onClick={() => setDialog("drawer")}>
          {t("cashier.drawer.title", "Seyfga o'tmagan naqd")}
        </Button>
        <Button size="sm" variant="outline" onClick={() => setDialog("safe")}>
          {t("cashier.safe.title", "Seyf")}
        </Button>
        <Button size="sm" variant="outline" onClick={() => setDialog("encash")}>
          {t("cashier.encash.button", "Inkasatsiya")}
        </Button>
      </div>
      {/* Keyed by register: a switch forgets the other register's open dialogs. */}
      <ShiftBar key={register} register={register} />
      <Card className="p-8 text-center text-muted-foreground">{t("app.underConstruction", "Bu bo‘lim tayyorlanmoqda")}</Card>
      {dialog === "drawer" && <DrawerPanelDialog register={register} onClose={() => setDialog(null)} />}
      {dialog === "safe" && <SafePanelDialog register={register} onClose={() => setDialog(null)} />}
      {dialog === "encash" && <EncashDialog register={register} onClose={() => setDialog(null)} />}
    </section>
  );
}
