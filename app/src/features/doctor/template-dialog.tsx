import { useMutation, useQueryClient } from "@tanstack/react-query";
import { Button, Dialog, TextField } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { TEMPLATE_NAME_MIN, templateBody, type ConsultationForm } from "./consultation-form";
import { DOCTOR_KEYS } from "./doctor-keys";

/** Saves the current diagnosis and SOAP texts as a named template. */
export function TemplateDialog({ open, form, onClose }: { open: boolean; form: ConsultationForm; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [name, setName] = useState("");
  const [touched, setTouched] = useState(false);
  const tooShort = name.trim().length < TEMPLATE_NAME_MIN;
  const close = () => {
    setName("");
    setTouched(false);
    onClose();
  };
  const save = useMutation({
    mutationFn: () => api.doctor.createTemplate(templateBody(name, form)),
    onSuccess: () => {
      toast.success(t("doctor.templates.saved", "Shablon saqlandi"));
      void queryClient.invalidateQueries({ queryKey: DOCTOR_KEYS.templates });
      close();
    },
    onError: (error) => toastError(error),
  });
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => !next && close()}
      title={t("doctor.templates.dialogTitle", "Shablon sifatida saqlash")}
      footer={
        <>
          <Button variant="outline" onClick={close}>
            {t("doctor.templates.cancel", "Bekor qilish")}
          </Button>
          <Button
            disabled={save.isPending}
            onClick={() => {
              setTouched(true);
              if (!tooShort) save.mutate();
            }}
          >
            {t("doctor.templates.save", "Saqlash")}
          </Button>
        </>
      }
    >
      <TextField
        label={t("doctor.templates.name", "Shablon nomi *")}
        placeholder={t("doctor.templates.namePlaceholder", "Masalan: Viral infeksiya")}
        value={name}
        maxLength={120}
        autoFocus
        error={touched && tooShort ? t("doctor.templates.nameTooShort", "Kamida 2 ta belgi kiriting") : undefined}
        onChange={(event) => setName(event.target.value)}
      />
    </Dialog>
  );
}
