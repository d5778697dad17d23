import { Button } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { paymentMethodLabel } from "../../../lib/payment-method-labels";
import { paymentReceiptHtml, printA4Document, printReceiptHybrid, transactionReceiptA4Html } from "../../../lib/print-receipt";
import { dateTimeText } from "../../../lib/uz-moment";
import type { FeedEntry } from "../feed-types";
import type { ReprintData } from "./entry-edit";

export interface ReprintPanelProps {
  entry: FeedEntry;
  clinicName: string;
  /** Null until the payment is read. */
  data: ReprintData | null;
  onClose: () => void;
}

/** "Chekni qayta chiqarish": the thermal copy through the receipt printing paths, or an A4 page. */
export function ReprintPanel({ entry, clinicName, data, onClose }: ReprintPanelProps) {
  const { t } = useTranslation();
  const when = dateTimeText(entry.occurred_at);
  const thermal = () => {
    if (!data) return;
    const content = {
      header: clinicName,
      title: "TO'LOV CHEKI (nusxa)",
      items: data.items.map((item) => ({ name: item.name, qty: item.qty, amount: item.amount })),
      total_uzs: data.totalUzs,
      paid_uzs: data.paidUzs,
      debt_uzs: data.debtUzs,
      cut: true,
    };
    const html = paymentReceiptHtml({
      clinicName,
      date: when,
      patientName: entry.patient_name ?? "—",
      items: content.items,
      totalUzs: data.totalUzs,
      paidUzs: data.paidUzs,
      debtUzs: data.debtUzs,
      paymentMethod: entry.payment_method ?? "",
      transactionId: entry.ref_id,
      doctorName: data.doctorName,
      cashierName: entry.cashier_name,
    });
    void printReceiptHybrid(content, html, "receipt").then(() => toast.success(t("journal.entry.reprinted", "Chek qayta chiqarildi")));
  };
  const a4 = () => {
    if (!data) return;
    printA4Document(
      transactionReceiptA4Html({
        clinicName,
        date: when,
        patientName: entry.patient_name ?? "—",
        patientPhone: entry.patient_phone,
        doctorName: data.doctorName,
        cashierName: entry.cashier_name,
        paymentMethod: entry.payment_method ? paymentMethodLabel(entry.payment_method) : null,
        transactionId: entry.ref_id,
        items: data.items,
        totalUzs: data.totalUzs,
        paidUzs: data.paidUzs,
        debtUzs: data.debtUzs,
      }),
      "Chek",
    );
    toast.success(t("journal.entry.a4Ready", "A4 chek tayyorlandi"));
  };
  return (
    <div className="flex flex-col gap-3 rounded-md border border-border p-3" data-testid="reprint-panel">
      <h3 className="font-semibold">{t("journal.entry.reprintTitle", "Chekni qayta chiqarish")}</h3>
      <div className="flex flex-wrap gap-2">
        <Button disabled={!data} onClick={thermal}>{t("journal.entry.thermal", "Termal chek")}</Button>
        <Button variant="outline" disabled={!data} onClick={a4}>{t("journal.entry.a4", "A4 hujjat")}</Button>
        <Button variant="ghost" onClick={onClose}>{t("journal.entry.close", "Bekor")}</Button>
      </div>
    </div>
  );
}
