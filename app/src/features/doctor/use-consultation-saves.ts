import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { consultationBody, SOAP_FIELDS, soapEmpty, type ConsultationForm } from "./consultation-form";
import { DOCTOR_KEYS } from "./doctor-keys";
import { createSaveQueue, type SaveQueue } from "./save-queue";

/**
 * The saves of one patient's consultation form: a draft 2 s after the SOAP texts stop changing
 * (nothing on the form's first display, nothing while all four are empty), a manual draft, and
 * the signature. The saves go out one at a time, each with the form as it then is.
 */
export function useConsultationSaves(patientId: string, form: ConsultationForm) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [savedAt, setSavedAt] = useState<Date | null>(null);
  const latest = useRef(form);
  useEffect(() => {
    latest.current = form;
  });

  const send = async (sign: boolean) => {
    const result = await api.doctor.saveConsultation(consultationBody(patientId, latest.current, sign));
    void queryClient.invalidateQueries({ queryKey: DOCTOR_KEYS.clinical(patientId) });
    return result;
  };

  const queue = useRef<SaveQueue | null>(null);
  const autosave = useRef(() => Promise.resolve());
  useEffect(() => {
    autosave.current = () =>
      send(false).then(
        () => setSavedAt(new Date()),
        (error: unknown) => toastError(error),
      );
  });
  useEffect(() => {
    const created = createSaveQueue(() => autosave.current());
    queue.current = created;
    return () => created.dispose();
  }, []);

  // Only a change of the texts schedules a draft: not the first display, not the diagnosis.
  const soapKey = JSON.stringify(SOAP_FIELDS.map((field) => form[field]));
  const shownKey = useRef(soapKey);
  useEffect(() => {
    if (soapKey === shownKey.current) return;
    shownKey.current = soapKey;
    queue.current?.changed(soapEmpty(latest.current));
  }, [soapKey]);

  const run = <T>(save: () => Promise<T>): Promise<T> => (queue.current ? queue.current.now(save) : save());
  const draft = useMutation({
    mutationFn: () => run(() => send(false)),
    onSuccess: () => setSavedAt(new Date()),
    onError: (error) => toastError(error),
  });
  const sign = useMutation({
    mutationFn: () => run(() => send(true)),
    onSuccess: () => toast.success(t("doctor.consultation.signed", "Konsultatsiya imzolandi")),
    onError: (error) => toastError(error),
  });

  return { savedAt, saveDraft: () => draft.mutate(), sign: () => sign.mutate(), busy: draft.isPending || sign.isPending };
}
