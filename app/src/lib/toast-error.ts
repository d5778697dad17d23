import { toast } from "sonner";
import { messageOr } from "./error-text";

/** Shows a failed operation as an error toast with its message, or the fallback when it has none. */
export function toastError(error: unknown, fallback = "Xatolik yuz berdi"): void {
  toast.error(messageOr(error, fallback));
}
