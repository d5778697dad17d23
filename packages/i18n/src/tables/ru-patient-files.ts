import type { TranslationTree } from "../locales";

// Russian texts of a patient's files on the profile page beyond the upload and the list
// ("patientProfile.fileActions"): removing a file and downloading it.

export const patientFilesRu: TranslationTree = {
  cancel: "Отмена",
  delete: "Удалить",
  deleteAsk: "Удалить файл «{{name}}»?",
  deleteFailed: "Не удалось удалить файл",
  deleted: "Файл удалён",
  download: "Скачать",
};
