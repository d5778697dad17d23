import type { QrProvider } from "@tulpor/api-client";

/** How a QR payment provider is named and coloured on screen. */
export const QR_PROVIDERS: Record<QrProvider, { name: string; colour: string }> = {
  click: { name: "Click", colour: "hsl(199 89% 48%)" },
  payme: { name: "Payme", colour: "hsl(160 84% 39%)" },
};
