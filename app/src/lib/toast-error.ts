import { toast } from "sonner";

/** Shows a failed operation as an error toast with its message, or the fallback when it has none. */
export function toastError(error: unknown, fallback = "Xatolik yuz berdi"): void {
  const message = error instanceof Error ? error.message.trim() : "";
  toast.error(message === "" ? fallback : message);
}
