import { toast } from "sonner";
import { messageOr } from "./error-text";
import { i18n } from "./i18n";

/** Shows a failed operation as an error toast with its message, or the fallback when it has none. */
export function toastError(error: unknown, fallback?: string): void {
  toast.error(messageOr(error, fallback ?? i18n.t("app.errorFallback", "Xatolik yuz berdi")));
}
