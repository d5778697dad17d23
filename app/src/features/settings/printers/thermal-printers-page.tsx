import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { ThermalPrinter } from "@tulpor/api-client";
import { Button, Card, ConfirmDialog } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../../lib/api";
import { errorText } from "../../../lib/error-text";
import { isDesktopHost } from "../../../lib/platform";
import { toastError } from "../../../lib/toast-error";
import { DesktopPrinterCard } from "./desktop-printer-card";
import { SettingsCard } from "./form-parts";
import { PRINTERS_QUERY_KEY, PrinterFormDialog } from "./printer-form-dialog";
import { printerSummary } from "./printer-form";
import { testMoment } from "./receipt-form";

type Dialog = { kind: "new" } | { kind: "edit"; printer: ThermalPrinter } | { kind: "remove"; printer: ThermalPrinter } | null;

/** The document of the server's "Sinov" for one printer. */
export function serverTestContent(now: Date) {
  return {
    header: "TEST CHEK",
    title: "Printer sinovi",
    lines: [
      { text: "Bu sinov chek", align: "center" as const },
      { text: testMoment(now), align: "center" as const },
    ],
    footer: "Sinov muvaffaqiyatli",
    cut: true,
  };
}

function PrinterRow({ printer, onEdit, onRemove }: { printer: ThermalPrinter; onEdit: () => void; onRemove: () => void }) {
  const { t } = useTranslation();
  const test = useMutation({
    mutationFn: () => api.printers.print({ printer_id: printer.id, kind: "other", content: serverTestContent(new Date()) }),
    onSuccess: () => toast.success(t("printers.testSentServer", "Sinov chek yuborildi")),
    onError: (error) => toast.error(`${t("printers.testFailed", "Sinov xato: ")}${errorText(error)}`),
  });
  return (
    <li className="flex flex-wrap items-center justify-between gap-2 px-4 py-3" data-testid="printer-row">
      <div className="flex flex-col gap-0.5">
        <span className="flex items-center gap-2 font-medium">
          {printer.name}
          {printer.is_default && (
            <span className="rounded bg-emerald-100 px-1.5 text-xs text-emerald-800 dark:bg-emerald-900/40 dark:text-emerald-300">Default</span>
          )}
          {!printer.is_active && <span className="rounded bg-muted px-1.5 text-xs text-muted-foreground">{t("printers.inactive", "O'chirilgan")}</span>}
        </span>
        <span className="text-xs text-muted-foreground">{printerSummary(printer)}</span>
      </div>
      <div className="flex gap-2">
        <Button size="sm" variant="outline" disabled={test.isPending} onClick={() => test.mutate()}>
          {t("printers.test", "Sinov")}
        </Button>
        <Button size="sm" variant="outline" onClick={onEdit}>
          {t("printers.edit", "Tahrir")}
        </Button>
        <Button size="sm" variant="danger" onClick={onRemove}>
          {t("printers.remove", "O'chirish")}
        </Button>
      </div>
    </li>
  );
}

/** "Termal printerlar": this computer's printer (inside the desktop program) and the clinic's server printers. */
export function ThermalPrintersPage() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [dialog, setDialog] = useState<Dialog>(null);
  const printers = useQuery({ queryKey: PRINTERS_QUERY_KEY, queryFn: () => api.printers.list() });
  const remove = useMutation({
    mutationFn: (id: string) => api.printers.remove(id),
    onSuccess: async () => {
      toast.success(t("printers.removed", "O'chirildi"));
      await queryClient.invalidateQueries({ queryKey: PRINTERS_QUERY_KEY });
    },
    onError: (error) => toastError(error),
  });
  const list = printers.data ?? [];

  return (
    <div className="flex flex-col gap-4" data-testid="thermal-printers-page">
      <header className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <h1 className="text-xl font-semibold">{t("printers.title", "Termal printerlar")}</h1>
          <p className="text-sm text-muted-foreground">
            {t(
              "printers.subtitle",
              "LAN printer bo'lsa, chek dialogsiz chiqadi; aks holda brauzerning chop etish oynasi ochiladi.",
            )}
          </p>
        </div>
        <Button onClick={() => setDialog({ kind: "new" })}>{t("printers.add", "Yangi printer")}</Button>
      </header>

      {isDesktopHost() && <DesktopPrinterCard />}

      <Card>
        {printers.isPending ? (
          <p className="p-4 text-sm text-muted-foreground">{t("printers.loading", "Yuklanmoqda...")}</p>
        ) : list.length === 0 ? (
          <div className="flex flex-col items-center gap-2 p-6 text-center">
            <p className="font-medium">{t("printers.emptyTitle", "Printer sozlanmagan")}</p>
            <p className="text-sm text-muted-foreground">
              {t("printers.emptyHint", "Tarmoq printerini qo'shsangiz, cheklar dialogsiz chop etiladi.")}
            </p>
            <Button size="sm" onClick={() => setDialog({ kind: "new" })}>
              {t("printers.addFirst", "Birinchi printer qo'shish")}
            </Button>
          </div>
        ) : (
          <ul className="divide-y divide-border" data-testid="printer-list">
            {list.map((p) => (
              <PrinterRow
                key={p.id}
                printer={p}
                onEdit={() => setDialog({ kind: "edit", printer: p })}
                onRemove={() => setDialog({ kind: "remove", printer: p })}
              />
            ))}
          </ul>
        )}
      </Card>

      <SettingsCard title={t("printers.help.title", "Qanday ishlaydi")}>
        <ul className="list-disc pl-5 text-sm text-muted-foreground">
          <li>{t("printers.help.lan", "LAN printer: IP manzil va port (odatda 9100) — chek dialogsiz chiqadi.")}</li>
          <li>{t("printers.help.usb", "USB printer: hozircha brauzerning chop etish oynasi orqali.")}</li>
          <li>{t("printers.help.default", "Har maqsad uchun bitta asosiy (default) printer; yangisini asosiy qilsangiz, eskisidan belgi olinadi.")}</li>
          <li>{t("printers.help.models", "Mos modellar: istalgan ESC/POS termal printer.")}</li>
        </ul>
      </SettingsCard>

      {dialog?.kind === "new" && <PrinterFormDialog onClose={() => setDialog(null)} />}
      {dialog?.kind === "edit" && <PrinterFormDialog printer={dialog.printer} onClose={() => setDialog(null)} />}
      {dialog?.kind === "remove" && (
        <ConfirmDialog
          open
          onOpenChange={(open) => {
            if (!open) setDialog(null);
          }}
          title={t("printers.removeTitle", "Printerni o'chirish")}
          message={t("printers.removeConfirm", "\"{{name}}\" printerni o'chirmoqchimisiz?", { name: dialog.printer.name })}
          confirmLabel={t("printers.remove", "O'chirish")}
          cancelLabel={t("printers.cancel", "Bekor qilish")}
          onConfirm={() => remove.mutate(dialog.printer.id)}
        />
      )}
    </div>
  );
}
