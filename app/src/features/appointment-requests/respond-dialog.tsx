import { useMutation } from "@tanstack/react-query";
import type { AppointmentRequest } from "@tulpor/api-client";
import { Button, Dialog, FIELD_CLASS } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { confirmBody, rejectBody } from "./request-logic";

export interface RespondDialogProps {
  request: AppointmentRequest;
  action: "confirm" | "reject";
  onClose: () => void;
  onDone: () => void;
}

/** Confirms a request with the expected time and a note, or rejects it with a reason. */
export function RespondDialog({ request, action, onClose, onDone }: RespondDialogProps) {
  const { t } = useTranslation();
  const [time, setTime] = useState("");
  const [note, setNote] = useState("");
  const confirming = action === "confirm";
  const respond = useMutation({
    mutationFn: () => api.clinicAppointments.respond(request.id, confirming ? confirmBody(time, note) : rejectBody(note)),
    onSuccess: () => {
      toast.success(confirming ? t("appointmentRequests.confirmed", "Navbat tasdiqlandi") : t("appointmentRequests.rejected", "So'rov rad etildi"));
      onDone();
    },
    onError: (error) => toastError(error),
  });
  return (
    <Dialog
      open
      onOpenChange={(open) => !open && onClose()}
      title={confirming ? t("appointmentRequests.confirmTitle", "Navbatni tasdiqlash") : t("appointmentRequests.rejectTitle", "So'rovni rad etish")}
      description={`${request.patient_name_snapshot} · ${request.patient_phone_snapshot}`}
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>{t("appointmentRequests.cancel", "Bekor")}</Button>
          <Button variant={confirming ? "primary" : "danger"} disabled={respond.isPending} onClick={() => respond.mutate()}>
            {confirming ? t("appointmentRequests.confirm", "Tasdiqlash") : t("appointmentRequests.reject", "Rad etish")}
          </Button>
        </>
      }
    >
      {confirming && (
        <label className="flex flex-col gap-1.5 text-sm font-medium">
          {t("appointmentRequests.scheduledAt", "Belgilangan vaqt")}
          <input type="datetime-local" className={FIELD_CLASS} value={time} onChange={(event) => setTime(event.target.value)} />
        </label>
      )}
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {confirming ? t("appointmentRequests.note", "Bemorga izoh (ixtiyoriy)") : t("appointmentRequests.reason", "Sabab (ixtiyoriy)")}
        <input
          className={FIELD_CLASS}
          maxLength={500}
          placeholder={confirming ? t("appointmentRequests.notePlaceholder", "Masalan: 2-qavat, 5-xona") : t("appointmentRequests.reasonPlaceholder", "Masalan: bu vaqtda band")}
          value={note}
          onChange={(event) => setNote(event.target.value)}
        />
      </label>
    </Dialog>
  );
}
