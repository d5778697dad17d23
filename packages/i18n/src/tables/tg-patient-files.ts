import type { TranslationTree } from "../locales";

// Tajik texts of a patient's files on the profile page beyond the upload and the list
// ("patientProfile.fileActions"): removing a file and downloading it.

export const patientFilesTg: TranslationTree = {
  cancel: "Бекор кардан",
  delete: "Нест кардан",
  deleteAsk: "Файли «{{name}}»-ро нест мекунед?",
  deleteFailed: "Файлро нест кардан муяссар нашуд",
  deleted: "Файл нест карда шуд",
  download: "Боргирӣ",
};
