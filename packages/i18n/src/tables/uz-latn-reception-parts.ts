import type { TranslationTree } from "../locales";

// Uzbek (Latin) texts of the reception desk's parts: the split payment editor, the QR payment
// dialog, the referrals inbox and the new-patient dialog (group "reception"), and the shared
// patient picker (group "patient").

export const receptionPartsUzLatn: { reception: TranslationTree; patient: TranslationTree } = {
  patient: {
    picker: {
      change: "O'zgartirish",
      chosen: "Mijoz tanlangan",
      notFound: "Topilmadi",
      placeholder: "Mijozni qidiring (ism yoki telefon)",
      searching: "Qidirilmoqda…",
      tryOther: "Boshqa ism/raqam kiriting",
    },
  },
  reception: {
    newPatient: {
      address: "Manzil",
      created: "Bemor qo‘shildi",
      dob: "Tug‘ilgan sana",
      female: "Ayol",
      firstName: "Ism *",
      gender: "Jins",
      genderNone: "Tanlang",
      hint: "Bemorning asosiy ma‘lumotlarini kiriting.",
      lastName: "Familiya *",
      male: "Erkak",
      otherGender: "Boshqa",
      patronymic: "Otasining ismi",
      phone: "Telefon",
      save: "Saqlash",
      source: "Qayerdan eshitdi?",
      sourceNote: "Izoh (shifokor ismi yoki boshqa)",
      title: "Yangi bemor",
    },
    qr: {
      amount: "Jami: {{amount}} so‘m",
      cancel: "Bekor qilish",
      close: "Yopish",
      create: "To‘lovni yaratish",
      expired: "To‘lov muddati tugadi",
      failed: "To‘lov bajarilmadi",
      merchantFlow: "Klinika QR",
      merchantFlowHint: "Bemor QR ni skanerlaydi",
      paid: "{{provider}} to‘lovi qabul qilindi",
      passAccepted: "Customer Pass tasdiqlandi",
      passFlow: "Bemor Pass",
      passFlowHint: "Qabulxona kodni kiritadi",
      passHint: "Bemorning {{provider}} ilovasidagi Pass kodini (OTP) kiriting — qabulxona xodimi to‘g‘ridan-to‘g‘ri summani yechib oladi.",
      passLabel: "Customer Pass OTP",
      passWrong: "Customer Pass kod noto‘g‘ri",
      received: "To‘lov qabul qilindi",
      sandbox: "Sinov to‘lovi — haqiqiy pul o‘tkazilmaydi",
      title: "{{provider}} orqali to‘lov",
      verify: "Tasdiqlash",
      waiting: "Bemordan to‘lovni kutyapmiz…",
    },
    referrals: {
      received: "Bemor qabulga yo‘naltirildi",
      take: "Chek",
      title: "Shifokorlardan yo‘llanmalar",
    },
    split: {
      add: "To'lov turi qo'shish",
      amount: "Summa {{n}}",
      method: "To'lov turi {{n}}",
      missing: "(qoldi {{amount}})",
      over: "(ortiqcha {{amount}})",
      remove: "To'lov turini olib tashlash",
      sum: "Jami: {{sum}}",
    },
  },
};
