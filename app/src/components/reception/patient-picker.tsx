/* eslint-disable @typescript-eslint/no-unused-vars -- placeholder bodies; removed when built */
// Placeholder until the shared patient picker is built; the props are the ones callers pass.

export interface PatientPickerProps {
  /** The chosen patient's id, or null. */
  value: string | null;
  /** The chosen patient's label. */
  label: string;
  /** (id, full name), or (null, "") when cleared. */
  onChange: (id: string | null, fullName: string) => void;
  placeholder?: string;
}

export function PatientPicker(_props: PatientPickerProps) {
  return null;
}
