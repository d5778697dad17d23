import { toast } from "sonner";
import { errorText } from "./error-text";
import { i18n } from "./i18n";
import { invoke, isDesktopHost, listen, type UpdateProgress } from "./platform";

/** Whole percent of a download, or null when its size is not known. */
export function progressPercent(progress: UpdateProgress | undefined): number | null {
  if (!progress || typeof progress.downloaded !== "number" || typeof progress.total !== "number" || progress.total <= 0) return null;
  return Math.min(100, Math.floor((progress.downloaded * 100) / progress.total));
}

function offeredVersion(offer: unknown): string | null {
  if (typeof offer !== "object" || offer === null || !("version" in offer)) return null;
  return typeof offer.version === "string" && offer.version !== "" ? offer.version : null;
}

async function installUpdate(): Promise<void> {
  const installing = i18n.t("app.update.installing", "Yangilanmoqda…");
  const id = toast.loading(installing);
  // The host reports the download as it arrives; the same toast shows the percentage.
  let shown: number | null = null;
  const stop = listen("updater.progress", (progress) => {
    const percent = progressPercent(progress);
    if (percent === null || percent === shown) return;
    shown = percent;
    toast.loading(`${installing} ${percent}%`, { id });
  });
  try {
    await invoke("updater.download_and_install");
    toast.success(i18n.t("app.update.installed", "Yangilandi — qayta ishga tushmoqda…"), { id });
    await invoke("process.restart");
  } catch (error) {
    console.warn("[update] install failed", errorText(error));
    toast.error(i18n.t("app.update.failed", "Yangilashda xato. Keyinroq urinib ko'ring."), { id });
  } finally {
    stop();
  }
}

/**
 * Asks the desktop program's updater for a newer signed release and offers it in a toast that
 * stays until dismissed. Nothing installs by itself: a restart mid-work would lose the page.
 * Never throws.
 */
export async function checkForUpdates(): Promise<void> {
  if (!isDesktopHost()) return;
  let offer: unknown;
  try {
    offer = await invoke("updater.check");
  } catch (error) {
    console.warn("[update] check failed", errorText(error));
    return;
  }
  if (offer === null || offer === undefined) return;
  const version = offeredVersion(offer);
  if (version === null) {
    console.warn("[update] check failed", "the update offer has no version");
    return;
  }
  toast.info(i18n.t("app.update.available", "Yangi versiya mavjud ({{version}})", { version }), {
    description: i18n.t("app.update.availableHint", "Qulay paytda yangilang — ilova qayta ishga tushadi."),
    duration: Number.POSITIVE_INFINITY,
    closeButton: true,
    action: {
      label: i18n.t("app.update.install", "Yangilash"),
      onClick: () => void installUpdate(),
    },
  });
}
