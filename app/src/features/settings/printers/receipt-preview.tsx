import { useTranslation } from "react-i18next";
import { RECEIPT_FONT_FAMILY_CSS, RECEIPT_FONT_WEIGHT_CSS, type ReceiptSettings } from "../../../lib/print-receipt";

function Row({ label, value, bold }: { label: string; value: string; bold?: boolean }) {
  return (
    <div className={bold ? "flex justify-between font-bold" : "flex justify-between"}>
      <span>{label}</span>
      <span>{value}</span>
    </div>
  );
}

/** "Jonli ko'rinish": a sample receipt in the form's font, size, weight and staff rows. */
export function ReceiptPreview({ settings }: { settings: ReceiptSettings }) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col gap-1.5">
      <span className="text-sm font-medium">{t("printers.receipt.preview", "Jonli ko'rinish")}</span>
      <div
        data-testid="receipt-preview"
        className="w-72 rounded-md border border-dashed border-border bg-white p-3 text-black"
        style={{
          fontFamily: RECEIPT_FONT_FAMILY_CSS[settings.font_family],
          fontSize: `${settings.font_size}px`,
          fontWeight: RECEIPT_FONT_WEIGHT_CSS[settings.font_weight],
          fontStyle: settings.font_style,
          lineHeight: settings.line_height,
        }}
      >
        <div className="text-center font-black">{settings.brand_name || "KLINIKA"}</div>
        {settings.slogan && <div className="text-center italic text-neutral-600">{settings.slogan}</div>}
        <div className="my-1 border-t border-dashed border-black" />
        <Row label="Bemor:" value="Karimov A." />
        {settings.show_doctor && <Row label="Shifokor:" value="Soliev D." />}
        {settings.show_doctor && settings.show_doctor_specialty && <Row label="Mutaxassislik:" value="Terapevt" />}
        {settings.show_cashier && <Row label="Kassir:" value="Azamat S." />}
        <div className="my-1 border-t border-dashed border-black" />
        <Row label="Konsultatsiya" value="150,000" />
        <Row label="Lab tahlil" value="80,000" />
        <div className="my-1 border-t border-dashed border-black" />
        <Row label="JAMI:" value="230,000 so'm" bold />
        {settings.footer_note && <div className="mt-1 text-center text-neutral-600">{settings.footer_note}</div>}
      </div>
    </div>
  );
}
