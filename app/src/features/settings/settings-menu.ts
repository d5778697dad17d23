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

const catalog = (entity: string, labelKey: string, label: string): SettingsLink => ({
  to: `/settings/catalog/${entity}`,
  labelKey,
  label,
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
      { to: "/settings/thermal-printers", labelKey: "settings.thermalPrinters", label: "Termal printer (silent)" },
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
      catalog("services", "settings.catalogServices", "Xizmatlar"),
      catalog("service-categories", "settings.catalogServiceCategories", "Kategoriyalar"),
      catalog("rooms", "settings.catalogRooms", "Xonalar"),
      catalog("diagnostic-types", "settings.catalogDiagnosticTypes", "Diagnostika"),
      catalog("diagnostic-equipment", "settings.catalogDiagnosticEquipment", "Asbob-uskunalar"),
      catalog("lab-tests", "settings.catalogLabTests", "Lab testlari"),
      catalog("discount-rules", "settings.catalogDiscountRules", "Chegirmalar"),
      catalog("payment-methods", "settings.catalogPaymentMethods", "To’lov turlari"),
      catalog("insurance-companies", "settings.catalogInsuranceCompanies", "Sug’urta kompaniyalari"),
      catalog("referral-partners", "settings.catalogReferralPartners", "Yo’llanma sheriklari"),
    ],
  },
  {
    key: "templates",
    titleKey: "settings.groupTemplates",
    title: "Shablonlar",
    adminOnly: false,
    links: [
      catalog("sms-templates", "settings.templatesSms", "SMS shablonlari"),
      catalog("email-templates", "settings.templatesEmail", "Email shablonlari"),
      catalog("document-templates", "settings.templatesDocument", "Hujjat shablonlari"),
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
