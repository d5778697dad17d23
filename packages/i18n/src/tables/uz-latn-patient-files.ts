import type { TranslationTree } from "../locales";

// Uzbek (Latin) texts of a patient's files on the profile page beyond the upload and the list
// ("patientProfile.fileActions"): removing a file and downloading it.

export const patientFilesUzLatn: TranslationTree = {
  cancel: "Bekor",
  delete: "O'chirish",
  deleteAsk: "«{{name}}» faylini o'chirishni tasdiqlaysizmi?",
  deleteFailed: "Faylni o'chirib bo'lmadi",
  deleted: "Fayl o'chirildi",
  download: "Yuklab olish",
};
