import { FIELD_CLASS, cn } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";
import { DISCOUNT_REASON_MIN } from "./checkout-body";

/** "Chegirma sababi": asked whenever a line is discounted; at least three characters. */
export function DiscountReasonField({ reason, onChange }: { reason: string; onChange: (reason: string) => void }) {
  const { t } = useTranslation();
  const short = reason.trim().length < DISCOUNT_REASON_MIN;
  return (
    <div className="flex flex-col gap-1">
      <label className="flex flex-col gap-1 text-sm font-medium">
      {t("reception.desk.discountReason", "Chegirma sababi")}
      <input
        className={cn(FIELD_CLASS, short && "border-red-500")}
        aria-invalid={short}
        maxLength={500}
        value={reason}
        placeholder={t("reception.desk.discountReasonPlaceholder", "Masalan: nogironligi bor")}
        onChange={(event) => onChange(event.target.value)}
      />
      </label>
      {short && (
        <span role="alert" className="text-xs font-normal text-red-600 dark:text-red-400">
          {t("reception.desk.discountReasonShort", "Chegirma sababini yozing (kamida 3 ta belgi)")}
        </span>
      )}
    </div>
  );
}
