import type { PatientFileKind } from "@tulpor/api-client";

/** A file name that marks a laboratory result ("tahlil" is Uzbek for a test), in any case. */
const LAB_RESULT_NAME = /lab|tahlil/i;

/** The kind a new upload is filed under: a lab result by its name, else a picture, else a document. */
export function fileKindOf(name: string, mimeType: string): PatientFileKind {
  if (LAB_RESULT_NAME.test(name)) return "lab";
  if (mimeType.startsWith("image/")) return "photo";
  return "document";
}

/** Files the card offers to upload: one picture or PDF at a time. */
export function isImageOrPdf(mimeType: string): boolean {
  return mimeType.startsWith("image/") || mimeType === "application/pdf";
}

/** The storage folder of a patient's files: "<clinic id>/patient-files/<patient id>". */
export function patientFilesFolder(clinicId: string, patientId: string): string {
  return `${clinicId}/patient-files/${patientId}`;
}
