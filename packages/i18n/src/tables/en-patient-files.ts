import type { TranslationTree } from "../locales";

// English texts of a patient's files on the profile page beyond the upload and the list
// ("patientProfile.fileActions"): removing a file and downloading it.

export const patientFilesEn: TranslationTree = {
  cancel: "Cancel",
  delete: "Delete",
  deleteAsk: "Delete the file «{{name}}»?",
  deleteFailed: "The file could not be deleted",
  deleted: "File deleted",
  download: "Download",
};
