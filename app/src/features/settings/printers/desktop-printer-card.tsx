import { Button, FIELD_CLASS } from "@tulpor/ui-web";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { errorText } from "../../../lib/error-text";
import { invoke } from "../../../lib/platform";
import { getDesktopPrinterName, getReceiptWidth, setDesktopPrinterName } from "../../../lib/print-receipt";
import { SettingsCard } from "./form-parts";

/** The test document of the desktop "Sinov". */
export const DESKTOP_TEST_CONTENT = {
  header: "TULPOR",
  title: "Sinov cheki",
  lines: [{ text: "Desktop silent print ✓", align: "center" as const }],
  footer: "Sinov muvaffaqiyatli",
  cut: true,
};

/**
 * This computer's printer for silent printing: the host's printer list, the choice kept in local
 * storage. A stored name the host no longer lists stays chosen (printing with it falls back to
 * the next path) and is flagged "Printer topilmadi" — once, not on every render.
 */
export function DesktopPrinterCard() {
  const { t } = useTranslation();
  const [chosen, setChosen] = useState(getDesktopPrinterName);
  const [names, setNames] = useState<string[]>([]);
  const [loading, setLoading] = useState(true);
  const [testing, setTesting] = useState(false);
  const warned = useRef(false);

  useEffect(() => {
    let live = true;
    invoke("list_printers")
      .then((list) => {
        if (!live) return;
        const found = Array.isArray(list) ? list.filter((n): n is string => typeof n === "string") : [];
        setNames(found);
        const stored = getDesktopPrinterName();
        if (stored !== "" && !found.includes(stored) && !warned.current) {
          warned.current = true;
          toast.warning(t("printers.desktop.missing", "Printer topilmadi: {{name}}", { name: stored }));
        }
      })
      .catch((error: unknown) => {
        console.warn("[printers] list_printers failed:", errorText(error));
        if (live) setNames([]);
      })
      .finally(() => {
        if (live) setLoading(false);
      });
    return () => {
      live = false;
    };
  }, [t]);

  const choose = (name: string) => {
    setChosen(name);
    setDesktopPrinterName(name);
    if (name === "") toast.success(t("printers.desktop.cleared", "Desktop printer tozalandi"));
    else toast.success(t("printers.desktop.chosen", "Desktop printer: {{name}}", { name }));
  };

  const test = async () => {
    setTesting(true);
    try {
      await invoke("print_thermal", { printerName: chosen, content: DESKTOP_TEST_CONTENT, paperWidth: getReceiptWidth() });
      toast.success(t("printers.desktop.testSent", "Sinov chek yuborildi (dialogsiz)"));
    } catch (error) {
      toast.error(`${t("printers.testFailed", "Sinov xato: ")}${errorText(error)}`);
    } finally {
      setTesting(false);
    }
  };

  const stale = !loading && chosen !== "" && !names.includes(chosen);
  return (
    <SettingsCard title={t("printers.desktop.title", "Desktop printer (silent, dialogsiz)")} testId="desktop-printer-card">
      <div className="flex flex-wrap items-end gap-2">
        <label className="flex min-w-64 flex-1 flex-col gap-1.5 text-sm font-medium">
          {t("printers.desktop.printer", "Bu kompyuterning printeri")}
          <select className={FIELD_CLASS} value={chosen} disabled={loading} onChange={(e) => choose(e.target.value)}>
            <option value="">{t("printers.desktop.none", "— Tanlanmagan (brauzer/LAN) —")}</option>
            {names.map((name) => (
              <option key={name} value={name}>
                {name}
              </option>
            ))}
            {stale && <option value={chosen}>{chosen}</option>}
          </select>
        </label>
        <Button variant="outline" disabled={chosen === "" || testing} onClick={() => void test()}>
          {t("printers.test", "Sinov")}
        </Button>
      </div>
      {loading && <p className="text-sm text-muted-foreground">{t("printers.desktop.loading", "Printerlar yuklanmoqda…")}</p>}
      {stale && (
        <p className="text-sm text-amber-700 dark:text-amber-400" role="status">
          {t("printers.desktop.missing", "Printer topilmadi: {{name}}", { name: chosen })}
        </p>
      )}
    </SettingsCard>
  );
}
