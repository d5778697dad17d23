import { useMutation } from "@tanstack/react-query";
import type { ShiftOperator } from "@tulpor/api-client";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { isPinComplete } from "../shifts/pin-digits";
import { toastError } from "../../lib/toast-error";
import { PinField } from "../../components/pin-field";
import { FormDialog } from "../../components/closable-dialog";

/** "PIN yangilash": a new PIN for an operator; the old one stops working at once. */
export function OperatorPinDialog({ operator, onClose }: { operator: ShiftOperator; onClose: () => void }) {
  const { t } = useTranslation();
  const [pin, setPin] = useState("");
  const change = useMutation({
    mutationFn: () => api.shiftOperators.changePin(operator.id, pin),
    onSuccess: () => {
      toast.success(t("settings.operators.pinChanged", "PIN yangilandi"));
      setPin("");
      onClose();
    },
    onError: (error) => toastError(error),
  });
  return (
    <FormDialog
      onClose={onClose}
      title={t("settings.operators.pinTitle", "PIN yangilash")}
      description={t(
        "settings.operators.pinHint",
        "{{name}} uchun yangi 4-8 raqamli PIN kiriting. Eski PIN darhol bekor qilinadi.",
        { name: operator.full_name },
      )}
      submitLabel={t("settings.operators.pinSubmit", "Yangilash")}
      submitDisabled={!isPinComplete(pin) || change.isPending}
      onSubmit={() => change.mutate()}
    >
      <PinField label={t("settings.operators.pin", "PIN kod (4-8 raqam)")} value={pin} onChange={setPin} autoFocus />
    </FormDialog>
  );
}
