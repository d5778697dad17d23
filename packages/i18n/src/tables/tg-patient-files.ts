import type { TranslationTree } from "../locales";

// Tajik texts of a patient's files on the profile page beyond the upload and the list (group
// "patientFiles"): removing a file and downloading it.

export const patientFilesTg: { patientFiles: TranslationTree } = {
  patientFiles: {
    cancel: "Бекор кардан",
    delete: "Нест кардан",
    deleteAsk: "Файли «{{name}}»-ро нест мекунед?",
    deleteFailed: "Файлро нест кардан муяссар нашуд",
    deleted: "Файл нест карда шуд",
    download: "Боргирӣ",
  },
};
