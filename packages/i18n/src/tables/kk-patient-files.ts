import type { TranslationTree } from "../locales";

// Kazakh texts of a patient's files on the profile page beyond the upload and the list
// ("patientProfile.fileActions"): removing a file and downloading it.

export const patientFilesKk: TranslationTree = {
  cancel: "Бас тарту",
  delete: "Жою",
  deleteAsk: "«{{name}}» файлын жоюды растайсыз ба?",
  deleteFailed: "Файлды жою мүмкін болмады",
  deleted: "Файл жойылды",
  download: "Жүктеп алу",
};
