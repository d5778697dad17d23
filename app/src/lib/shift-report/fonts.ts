import boldUrl from "@expo-google-fonts/noto-sans/700Bold/NotoSans_700Bold.ttf?url";
import regularUrl from "@expo-google-fonts/noto-sans/400Regular/NotoSans_400Regular.ttf?url";
import { i18n } from "../i18n";
import type { PdfFonts } from "./a4-pdf";

let loading: Promise<PdfFonts> | null = null;

async function bytesOf(url: string): Promise<Uint8Array> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(i18n.t("cashier.report.fontFailed", "Shrift yuklanmadi ({{status}})", { status: response.status }));
  return new Uint8Array(await response.arrayBuffer());
}

/** The PDF's fonts, shipped with the interface's own files and read once per page life. */
export function loadPdfFonts(): Promise<PdfFonts> {
  loading ??= Promise.all([bytesOf(regularUrl), bytesOf(boldUrl)])
    .then(([regular, bold]) => ({ regular, bold }))
    .catch((error: unknown) => {
      loading = null;
      throw error;
    });
  return loading;
}
