/* eslint-disable @typescript-eslint/no-unused-vars -- placeholder bodies; removed when built */
// Placeholder until the new-patient dialog is built; the props are the ones the desk passes.
import type { PatientRecord } from "@tulpor/api-client";

export interface NewPatientDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The created patient; the dialog has already toasted and closed itself. */
  onCreated: (patient: PatientRecord) => void;
}

export function NewPatientDialog(_props: NewPatientDialogProps) {
  return null;
}
