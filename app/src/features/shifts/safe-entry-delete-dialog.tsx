import { moneyUnit } from "@tulpor/i18n";
import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { SafeEntry } from "@tulpor/api-client";
import { formatUzs } from "@tulpor/utils";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { fullMoment } from "./moment-format";
import { refreshCashierReads } from "./query-keys";
import { toastError } from "../../lib/toast-error";
import { FormDialog } from "../../components/closable-dialog";

/** "Yozuvni o'chirish?": removes a manual deposit from the balance; the record stays for audit. */
export function SafeEntryDeleteDialog({ entry, onClose }: { entry: SafeEntry; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const queryClient = useQueryClient();
  const remove = useMutation({
    mutationFn: () => api.cashier.deleteSafeDeposit(entry.ref_id),
    onSuccess: async () => {
      toast.success(t("cashier.safe.deleted", "Yozuv o'chirildi"));
      onClose();
      await refreshCashierReads(queryClient);
    },
    onError: (error) => toastError(error),
  });
  return (
    <FormDialog
      onClose={onClose}
      title={t("cashier.safe.deleteTitle", "Yozuvni o'chirish?")}
      description={t(
        "cashier.safe.deleteHint",
        "Bu yozuv o‘chirilgan deb belgilanadi (audit izi saqlanadi). Seyf balansi shunga ko'ra yangilanadi.",
      )}
      submitLabel={t("cashier.safe.confirmDelete", "Ha, o'chirish")}
      submitVariant="danger"
      submitDisabled={remove.isPending}
      onSubmit={() => remove.mutate()}
    >
      <div className="rounded-lg border border-border p-3 text-sm">
        <p className="font-medium">{`${formatUzs(entry.amount_uzs)} ${moneyUnit(i18n.language)} — ${entry.reason ?? "—"}`}</p>
        <p className="text-xs text-muted-foreground">{`${fullMoment(entry.created_at)} · ${entry.author ?? "—"}`}</p>
      </div>
    </FormDialog>
  );
}
