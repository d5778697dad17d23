import type { ReceiptFontFamily, ReceiptFontWeight, ReceiptSettings } from "./types";

export const DEFAULT_RECEIPT_FOOTER = "Rahmat! Sog'ligingizga shifo tilaymiz!";

export const DEFAULT_RECEIPT_SETTINGS: ReceiptSettings = {
  paper_width: "80mm",
  font_family: "mono_courier",
  font_size: 12,
  font_weight: "normal",
  font_style: "normal",
  line_height: 1.4,
  brand_name: null,
  slogan: null,
  qr_text: null,
  qr_enabled: false,
  qr_size_mm: 25,
  show_transaction_id: false,
  show_doctor: true,
  show_doctor_specialty: true,
  show_cashier: false,
  footer_note: DEFAULT_RECEIPT_FOOTER,
};

export const RECEIPT_FONT_FAMILY_LABELS: Record<ReceiptFontFamily, string> = {
  mono_courier: "Courier (klassik chek)",
  mono_jetbrains: "JetBrains Mono",
  mono_roboto: "Roboto Mono",
  mono_consolas: "Consolas",
  sans_inter: "Inter (zamonaviy)",
  sans_arial: "Arial",
  sans_helvetica: "Helvetica",
  sans_verdana: "Verdana (o'qish qulay)",
  sans_tahoma: "Tahoma",
  serif_times: "Times New Roman",
  serif_georgia: "Georgia",
  serif_garamond: "Garamond (elegant)",
};

export const RECEIPT_FONT_FAMILY_CSS: Record<ReceiptFontFamily, string> = {
  mono_courier: "'Courier New', Courier, monospace",
  mono_jetbrains: "'JetBrains Mono', 'Cascadia Code', ui-monospace, monospace",
  mono_roboto: "'Roboto Mono', 'Source Code Pro', monospace",
  mono_consolas: "Consolas, 'Lucida Console', monospace",
  sans_inter: "'Inter', 'Segoe UI', sans-serif",
  sans_arial: "Arial, 'Helvetica Neue', sans-serif",
  sans_helvetica: "'Helvetica Neue', Helvetica, Arial, sans-serif",
  sans_verdana: "Verdana, Geneva, sans-serif",
  sans_tahoma: "Tahoma, 'Trebuchet MS', sans-serif",
  serif_times: "'Times New Roman', Times, serif",
  serif_georgia: "Georgia, 'Times New Roman', serif",
  serif_garamond: "Garamond, 'EB Garamond', serif",
};

export const RECEIPT_FONT_WEIGHT_CSS: Record<ReceiptFontWeight, number> = {
  light: 300,
  normal: 400,
  medium: 500,
  bold: 700,
};

export const RECEIPT_FONT_WEIGHT_LABELS: Record<ReceiptFontWeight, string> = {
  light: "Yengil",
  normal: "Oddiy",
  medium: "O'rta",
  bold: "Qalin",
};
