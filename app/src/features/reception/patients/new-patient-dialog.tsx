import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { NewPatientBody, PatientRecord } from "@tulpor/api-client";
import { CreatePatientSchema, validateRecord } from "@tulpor/schemas";
import { FIELD_CLASS, TextField, cn } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../../lib/api";
import { toastError } from "../../../lib/toast-error";
import { FormDialog } from "../../../components/closable-dialog";
import { newPatientBody, type NewPatientForm } from "./new-patient-body";
import { REFERRAL_OPTIONS, SOURCES_WITH_NOTE } from "../referrals/referral-options";

export interface NewPatientDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The created patient; the dialog has already toasted and closed itself. */
  onCreated: (patient: PatientRecord) => void;
}

/** Registers a patient with the names and whatever else is known; the form starts empty on every opening. */
export function NewPatientDialog(props: NewPatientDialogProps) {
  return props.open ? <OpenNewPatientDialog {...props} /> : null;
}

const EMPTY_FORM: NewPatientForm = {
  last_name: "",
  first_name: "",
  patronymic: "",
  phone: "",
  dob: "",
  gender: "",
  address: "",
  referral_source: null,
  referral_notes: "",
};

function OpenNewPatientDialog({ onOpenChange, onCreated }: NewPatientDialogProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [form, setForm] = useState<NewPatientForm>(EMPTY_FORM);
  const set = <K extends keyof NewPatientForm>(field: K, value: NewPatientForm[K]) =>
    setForm((old) => ({ ...old, [field]: value }));

  const create = useMutation({
    mutationFn: (body: NewPatientBody) => api.patients.create(body),
    onSuccess: async (patient) => {
      toast.success(t("reception.newPatient.created", "Bemor qo‘shildi"));
      onOpenChange(false);
      onCreated(patient);
      await queryClient.invalidateQueries({ queryKey: ["patients"] });
    },
    onError: (error) => toastError(error),
  });

  const namesGiven = form.last_name.trim() !== "" && form.first_name.trim() !== "";
  // The form refuses what the server would: over-long texts, control characters, impossible days.
  const body = newPatientBody(form);
  const checked = validateRecord(CreatePatientSchema, body);
  const errorOf = (field: keyof NewPatientForm) => (checked.success ? undefined : checked.fieldErrors[field]?.[0]);
  const noteShown = form.referral_source !== null && SOURCES_WITH_NOTE.has(form.referral_source);

  return (
    <FormDialog
      onClose={() => onOpenChange(false)}
      title={t("reception.newPatient.title", "Yangi bemor")}
      description={t("reception.newPatient.hint", "Bemorning asosiy ma‘lumotlarini kiriting.")}
      widthClass="max-w-xl"
      submitLabel={t("reception.newPatient.save", "Saqlash")}
      submitDisabled={!namesGiven || !checked.success || create.isPending}
      onSubmit={() => create.mutate(body)}
    >
      <div className="grid gap-3 sm:grid-cols-2">
        <TextField
          label={t("reception.newPatient.lastName", "Familiya *")}
          value={form.last_name}
          error={errorOf("last_name")}
          onChange={(event) => set("last_name", event.target.value)}
        />
        <TextField
          label={t("reception.newPatient.firstName", "Ism *")}
          value={form.first_name}
          error={errorOf("first_name")}
          onChange={(event) => set("first_name", event.target.value)}
        />
        <TextField
          label={t("reception.newPatient.patronymic", "Otasining ismi")}
          value={form.patronymic}
          error={errorOf("patronymic")}
          onChange={(event) => set("patronymic", event.target.value)}
        />
        <TextField
          label={t("reception.newPatient.phone", "Telefon")}
          type="tel"
          placeholder="+998 ..."
          value={form.phone}
          error={errorOf("phone")}
          onChange={(event) => set("phone", event.target.value)}
        />
        <TextField
          label={t("reception.newPatient.dob", "Tug‘ilgan sana")}
          type="date"
          value={form.dob}
          error={errorOf("dob")}
          onChange={(event) => set("dob", event.target.value)}
        />
        <label className="flex flex-col gap-1.5 text-sm font-medium">
          {t("reception.newPatient.gender", "Jins")}
          <select
            className={FIELD_CLASS}
            value={form.gender}
            onChange={(event) => set("gender", event.target.value as NewPatientForm["gender"])}
          >
            <option value="">{t("reception.newPatient.genderNone", "Tanlang")}</option>
            <option value="male">{t("reception.newPatient.male", "Erkak")}</option>
            <option value="female">{t("reception.newPatient.female", "Ayol")}</option>
            <option value="other">{t("reception.newPatient.otherGender", "Boshqa")}</option>
          </select>
        </label>
      </div>
      <TextField
        label={t("reception.newPatient.address", "Manzil")}
        value={form.address}
        error={errorOf("address")}
        onChange={(event) => set("address", event.target.value)}
      />
      <fieldset className="flex flex-col gap-1.5">
        <legend className="mb-1.5 text-sm font-medium">{t("reception.newPatient.source", "Qayerdan eshitdi?")}</legend>
        <div className="flex flex-wrap gap-1.5">
          {REFERRAL_OPTIONS.map((option) => (
            <SourceChip
              key={option.value}
              label={option.labelKey ? t(option.labelKey, option.label) : option.label}
              chosen={form.referral_source === option.value}
              // A second press on the chosen chip takes the choice back.
              onToggle={() => set("referral_source", form.referral_source === option.value ? null : option.value)}
            />
          ))}
        </div>
      </fieldset>
      {noteShown && (
        <TextField
          label={t("reception.newPatient.sourceNote", "Izoh (shifokor ismi yoki boshqa)")}
          value={form.referral_notes}
          error={errorOf("referral_notes")}
          onChange={(event) => set("referral_notes", event.target.value)}
        />
      )}
    </FormDialog>
  );
}

function SourceChip({ label, chosen, onToggle }: { label: string; chosen: boolean; onToggle: () => void }) {
  return (
    <button
      type="button"
      aria-pressed={chosen}
      className={cn(
        "rounded-full border px-3 py-1 text-xs font-medium transition-colors",
        chosen ? "border-primary bg-primary text-primary-foreground" : "border-border hover:bg-muted",
      )}
      onClick={onToggle}
    >
      {label}
    </button>
  );
}
