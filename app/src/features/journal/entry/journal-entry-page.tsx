import { useQuery, useQueryClient } from "@tanstack/react-query";
import type { EditItemsResult } from "@tulpor/api-client";
import { Button, Card } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { ArrowLeft, Pencil, Printer, Trash2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Link, useLocation, useNavigate, useParams } from "react-router";
import { toast } from "sonner";
import { api } from "../../../lib/api";
import { handedEntry } from "../journal-entry-link";
import { JOURNAL_KEY } from "../journal-keys";
import { sourceMeta } from "../source-meta";
import { useSourceMeta } from "../use-source-meta";
import { DeletePanel } from "./delete-panel";
import { DetailBody } from "./detail-body";
import { EditPanel } from "./edit-panel";
import { editRowsFrom, entryFromTransaction, reprintData, type EditState } from "./entry-edit";
import { PaymentState } from "./payment-state";
import { ReprintPanel } from "./reprint-panel";
import { readTransaction } from "./transaction-detail";

type Panel = "none" | "edit" | "delete" | "reprint";

/** The clinic's name for printouts, from the signed-in user's read. */
function useClinicName(): string {
  const me = useQuery({ queryKey: ["auth", "me"], queryFn: () => api.get<{ clinic?: { name?: string | null } | null }>("/api/v1/auth/me") });
  return me.data?.clinic?.name || "Klinika";
}

/** One journal row in full, with the corrections a payment allows. */
export function JournalEntryPage() {
  const { t } = useTranslation();
  const { refId = "" } = useParams();
  const location = useLocation();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const meta = useSourceMeta();
  const clinicName = useClinicName();
  const handed = handedEntry(location.state, refId);
  const [panel, setPanel] = useState<Panel>("none");
  const [edit, setEdit] = useState<EditState | null>(null);

  const isPayment = handed === null || handed.source === "transaction";
  const tx = useQuery({
    queryKey: ["transactions", "detail", refId],
    queryFn: () => readTransaction(refId),
    enabled: refId !== "" && isPayment,
    retry: false,
  });

  const goBack = () => {
    // Opened by its address alone there is no page to return to: the journal is the way back.
    if (location.key === "default") void navigate("/journal");
    else void navigate(-1);
  };
  const refresh = () =>
    Promise.all([
      queryClient.invalidateQueries({ queryKey: JOURNAL_KEY }),
      queryClient.invalidateQueries({ queryKey: ["transactions"] }),
      queryClient.invalidateQueries({ queryKey: ["cashier"] }),
      queryClient.invalidateQueries({ queryKey: ["payroll"] }),
    ]);

  const entry = handed ?? (tx.data ? entryFromTransaction(tx.data) : null);
  if (!entry) {
    if (tx.isPending && isPayment) {
      return <p className="p-6 text-sm text-muted-foreground" role="status">{t("app.loading", "Yuklanmoqda…")}</p>;
    }
    return (
      <section className="mx-auto flex max-w-3xl flex-col items-start gap-3 p-6">
        <p className="font-medium">{t("journal.entry.notFound", "Yozuv topilmadi.")}</p>
        <Link to="/journal" className="text-primary underline">{t("journal.entry.backToJournal", "Jurnalga qaytish")}</Link>
      </section>
    );
  }

  const editable = entry.source === "transaction" && !entry.is_void;
  const startEdit = () => {
    if (!tx.data) return;
    setEdit({ rows: editRowsFrom(tx.data), doctorId: tx.data.doctor_id, reason: "", split: tx.data.payments.length > 1, legs: tx.data.payments.map((leg) => ({ ...leg })) });
    setPanel("edit");
  };
  const saved = (result: EditItemsResult) => {
    toast.success(t("journal.entry.saved", "Saqlandi: {{old}} → {{new}} so'm", { old: formatUzs(result.old_amount_uzs), new: formatUzs(result.new_amount_uzs) }));
    void refresh();
    goBack();
  };
  const deleted = () => {
    toast.success(t("journal.entry.deleted", "Tranzaksiya Savatchaga o'chirildi (Sozlamalar > Savatcha'dan qaytarish mumkin)"));
    void refresh();
    goBack();
  };
  const editDoctorName = edit?.doctorId === tx.data?.doctor_id ? (tx.data?.doctor_name ?? null) : null;

  return (
    <section className="mx-auto flex max-w-3xl flex-col gap-4 p-4 md:p-6">
      <div>
        <Button variant="ghost" size="sm" onClick={goBack}>
          <ArrowLeft className="h-4 w-4" aria-hidden />
          {t("journal.entry.back", "Orqaga")}
        </Button>
      </div>
      <Card className="flex flex-col gap-4 p-4">
        <DetailBody entry={entry} meta={sourceMeta(meta, entry.source)} />
        {editable && tx.data && panel !== "edit" && (
          <PaymentState tx={tx.data} onEdit={startEdit} onReprint={() => setPanel("reprint")} onDelete={() => setPanel("delete")} />
        )}
        {editable && tx.isError && (
          <p className="text-sm text-red-600">{t("journal.entry.txReadFailed", "To'lov ma'lumotini o'qib bo'lmadi: {{message}}", { message: tx.error.message })}</p>
        )}
        {panel === "edit" && edit && tx.data && (
          <EditPanel
            transactionId={tx.data.id}
            oldTotal={tx.data.total_uzs}
            state={edit}
            onChange={setEdit}
            onSaved={saved}
            onCancel={() => setPanel("none")}
            onDeleteAll={() => setPanel("delete")}
          />
        )}
        {panel === "delete" && <DeletePanel transactionId={entry.ref_id} onDone={deleted} onCancel={() => setPanel(edit ? "edit" : "none")} />}
        {panel === "reprint" && (
          <ReprintPanel
            entry={entry}
            clinicName={clinicName}
            data={tx.data ? reprintData(tx.data, edit ? { rows: edit.rows, doctorName: editDoctorName } : null) : null}
            onClose={() => setPanel("none")}
          />
        )}
        <p className="text-xs text-muted-foreground">{`ID: ${entry.ref_id}`}</p>
        <div className="flex flex-wrap gap-2 border-t border-border pt-3">
          {editable && panel === "none" && (
            <>
              <Button variant="danger" onClick={() => setPanel("delete")}>
                <Trash2 className="h-4 w-4" aria-hidden />
                {t("journal.entry.delete", "Butunlay o'chirish")}
              </Button>
              <Button variant="outline" title={t("journal.entry.reprintHint", "Chek chiqarish (Termal / A4)")} onClick={() => setPanel("reprint")}>
                <Printer className="h-4 w-4" aria-hidden />
                {t("journal.entry.reprint", "Chek chiqarish")}
              </Button>
              <Button disabled={!tx.data} onClick={startEdit}>
                <Pencil className="h-4 w-4" aria-hidden />
                {t("journal.entry.edit", "Tahrirlash")}
              </Button>
            </>
          )}
          <Button variant="ghost" onClick={goBack}>{t("journal.entry.closePage", "Yopish")}</Button>
        </div>
      </Card>
    </section>
  );
}
