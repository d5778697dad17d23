import type { TranslationTree } from "../locales";

// Kyrgyz texts of a patient's files on the profile page beyond the upload and the list
// ("patientProfile.fileActions"): removing a file and downloading it.

export const patientFilesKy: TranslationTree = {
  cancel: "Жокко чыгаруу",
  delete: "Өчүрүү",
  deleteAsk: "«{{name}}» файлын өчүрүүнү ырастайсызбы?",
  deleteFailed: "Файлды өчүрүү мүмкүн болгон жок",
  deleted: "Файл өчүрүлдү",
  download: "Жүктөп алуу",
};
