export interface SettingsLink {
  to: string;
  labelKey: string;
  label: string;
}

export interface SettingsMenuGroup {
  key: string;
  titleKey: string;
  title: string;
  /** Offered only to the administrative roles. */
  adminOnly: boolean;
  links: readonly SettingsLink[];
}

const catalog = (entity: string, text: { labelKey: string; label: string }): SettingsLink => ({
  to: `/settings/catalog/${entity}`,
  ...text,
});

/** The settings frame's side menu. */
export const SETTINGS_MENU: readonly SettingsMenuGroup[] = [
  {
    key: "clinic",
    titleKey: "settings.groupClinic",
    title: "Klinika",
    adminOnly: false,
    links: [
      { to: "/settings/clinic", labelKey: "settings.clinic", label: "Umumiy" },
      { to: "/settings/staff", labelKey: "settings.staff", label: "Xodimlar (kirish)" },
      { to: "/settings/staff-profiles", labelKey: "settings.staffProfiles", label: "Xodimlar anketasi" },
      { to: "/settings/shift-operators", labelKey: "settings.shiftOperators", label: "Navbatchilar (PIN)" },
      { to: "/settings/shift-schedules", labelKey: "settings.shiftSchedules", label: "Smena jadvallari" },
      { to: "/settings/nurse-schedules", labelKey: "settings.nurseSchedules", label: "Hamshira navbatchiligi" },
      { to: "/settings/integrations", labelKey: "settings.integrations", label: "Integratsiyalar" },
      { to: "/settings/printer", labelKey: "settings.printer", label: "Chek printer" },
      { to: "/settings/pharmacy-printer", labelKey: "settings.pharmacyPrinter", label: "Dorixona chek printeri" },
      { to: "/settings/thermal-printers", labelKey: "settings.thermalPrinters", label: "Termal printer (dialogsiz)" },
      { to: "/settings/journal-layout", labelKey: "settings.journalLayout", label: "Jurnal ko‘rinishi" },
      { to: "/settings/appearance", labelKey: "settings.appearance", label: "Ko‘rinish (shaxsiy)" },
    ],
  },
  {
    key: "catalog",
    titleKey: "settings.groupCatalog",
    title: "Biznes katalog",
    adminOnly: false,
    links: [
      catalog("services", { labelKey: "settings.catalogServices", label: "Xizmatlar" }),
      catalog("service-categories", { labelKey: "settings.catalogServiceCategories", label: "Kategoriyalar" }),
      catalog("rooms", { labelKey: "settings.catalogRooms", label: "Xonalar" }),
      catalog("diagnostic-types", { labelKey: "settings.catalogDiagnosticTypes", label: "Diagnostika" }),
      catalog("diagnostic-equipment", { labelKey: "settings.catalogDiagnosticEquipment", label: "Asbob-uskunalar" }),
      catalog("lab-tests", { labelKey: "settings.catalogLabTests", label: "Lab testlari" }),
      catalog("discount-rules", { labelKey: "settings.catalogDiscountRules", label: "Chegirmalar" }),
      catalog("payment-methods", { labelKey: "settings.catalogPaymentMethods", label: "To’lov turlari" }),
      catalog("insurance-companies", { labelKey: "settings.catalogInsuranceCompanies", label: "Sug’urta kompaniyalari" }),
      catalog("referral-partners", { labelKey: "settings.catalogReferralPartners", label: "Yo’llanma sheriklari" }),
    ],
  },
  {
    key: "templates",
    titleKey: "settings.groupTemplates",
    title: "Shablonlar",
    adminOnly: false,
    links: [
      catalog("sms-templates", { labelKey: "settings.templatesSms", label: "SMS shablonlari" }),
      catalog("email-templates", { labelKey: "settings.templatesEmail", label: "Email shablonlari" }),
      catalog("document-templates", { labelKey: "settings.templatesDocument", label: "Hujjat shablonlari" }),
    ],
  },
  {
    key: "danger",
    titleKey: "settings.groupDanger",
    title: "Xavfli zona",
    adminOnly: true,
    links: [
      { to: "/settings/trash", labelKey: "settings.trash", label: "Savatcha (o'chirilganlar)" },
      { to: "/settings/data-admin", labelKey: "settings.dataAdmin", label: "Ma'lumotlarni o'chirish" },
    ],
  },
];

/** Pages whose own check admits the administrative roles only. */
export const ADMIN_ONLY_SETTINGS_PATHS: readonly string[] = ["/settings/trash", "/settings/data-admin"];
