import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { CheckoutBody, Doctor } from "@tulpor/api-client";
import { Button, Dialog } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { receiptText } from "../../lib/print-receipt/receipt-language";
import { staffRoleLabel } from "../../lib/role-labels";
import { toastError } from "../../lib/toast-error";
import { useErrorToast } from "../reception/use-error-toast";
import { QUEUE_KEYS } from "./queue-keys";
import { ticketCodeText } from "./queue-board";
import type { QueueTicket } from "./ticket";
import { EMPTY_WALK_IN_PATIENT, patientReady, serviceLabel, walkInCheckoutBody, walkInTicket, type WalkInPatient } from "./walk-in";
import { WalkInMarkers } from "./walk-in-markers";
import { WalkInPatientFields } from "./walk-in-patient-fields";
import { DoctorTiles, ServiceTiles } from "./walk-in-tiles";

export interface AddQueueDialogProps {
  open: boolean;
  /** Closing by any means; the dialog forgets what was typed. */
  onClose: () => void;
  /** The new entry's ticket, when the server gave it a number. */
  onTicket: (ticket: QueueTicket) => void;
  /** The doctors to choose from (the page's read). */
  doctors: readonly Doctor[];
}

/** "Navbat qo'shish": a walk-in patient registered and put in a doctor's queue in three steps. */
export function AddQueueDialog(props: AddQueueDialogProps) {
  // Mounted only while open, so every opening starts empty.
  return props.open ? <WalkInDialog {...props} /> : null;
}

const LAST_STEP = 2;

function WalkInDialog({ onClose, onTicket, doctors }: AddQueueDialogProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [step, setStep] = useState(0);
  const [doctorId, setDoctorId] = useState<string | null>(null);
  const [serviceId, setServiceId] = useState<string | null>(null);
  const [patient, setPatient] = useState<WalkInPatient>(EMPTY_WALK_IN_PATIENT);

  const services = useQuery({ queryKey: QUEUE_KEYS.services, queryFn: () => api.services.list() });
  useErrorToast(services.error);
  const doctor = doctors.find((d) => d.id === doctorId) ?? null;
  const service = services.data?.find((s) => s.id === serviceId) ?? null;

  const checkout = useMutation({ mutationFn: (body: CheckoutBody) => api.reception.checkout(body) });

  const submit = () => {
    if (!doctor || !patientReady(patient)) return;
    const now = new Date();
    const submitted = { doctor, service, patient };
    checkout.mutate(walkInCheckoutBody({ doctorId: doctor.id, service, patient, year: now.getFullYear() }), {
      onSuccess: (result) => {
        void queryClient.invalidateQueries({ queryKey: QUEUE_KEYS.all });
        void queryClient.invalidateQueries({ queryKey: ["patients"] });
        onClose();
        const ticketNo = ticketCodeText(result) ?? "";
        if (ticketNo === "") {
          toast.warning(t("queue.walkIn.noTicket", "Navbatga qo‘shildi, lekin chipta raqami olinmadi"));
          return;
        }
        toast.success(t("queue.walkIn.queued", "Navbat raqami: {{ticket}}", { ticket: ticketNo }));
        onTicket(
          walkInTicket({
            ticketNo,
            doctor: submitted.doctor,
            // The ticket is printed: its words stay in the receipt language.
            roleLabel: staffRoleLabel(submitted.doctor.role, receiptText),
            patient: submitted.patient,
            serviceName: submitted.service ? serviceLabel(submitted.service) : null,
            now,
          }),
        );
      },
      onError: (error) => toastError(error),
    });
  };

  const stepDone = step === 0 ? doctor !== null : step === 1 ? true : patientReady(patient);
  const close = () => {
    if (!checkout.isPending) onClose();
  };
  const labels = [t("queue.walkIn.stepDoctor", "Shifokor"), t("queue.walkIn.stepService", "Xizmat"), t("queue.walkIn.stepPatient", "Bemor")];

  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (!open) close();
      }}
      title={t("queue.walkIn.title", "Navbat qo'shish")}
      widthClass="max-w-2xl"
      footer={
        <>
          {step > 0 && (
            <Button variant="ghost" disabled={checkout.isPending} onClick={() => setStep(step - 1)}>
              {t("queue.walkIn.back", "Orqaga")}
            </Button>
          )}
          <Button variant="outline" disabled={checkout.isPending} onClick={close}>
            {t("queue.walkIn.cancel", "Bekor qilish")}
          </Button>
          {step < LAST_STEP ? (
            <Button disabled={!stepDone} onClick={() => setStep(step + 1)}>
              {t("queue.walkIn.next", "Davom etish")}
            </Button>
          ) : (
            <Button disabled={!stepDone || checkout.isPending} onClick={submit}>
              {t("queue.walkIn.submit", "Navbat qo'shish")}
            </Button>
          )}
        </>
      }
    >
      <WalkInMarkers labels={labels} current={step} />
      {step === 0 && <DoctorTiles doctors={doctors} doctorId={doctorId} onChoose={setDoctorId} />}
      {step === 1 &&
        (services.isPending ? (
          <p className="text-sm text-muted-foreground">{t("app.loading", "Yuklanmoqda…")}</p>
        ) : (
          <ServiceTiles services={services.data ?? []} serviceId={serviceId} onChoose={setServiceId} />
        ))}
      {step === 2 && <WalkInPatientFields patient={patient} onChange={setPatient} />}
    </Dialog>
  );
}
