import { useEffect } from "react";
import { toastError } from "../../lib/toast-error";

/** Shows a failed read once as an error toast. */
export function useErrorToast(error: Error | null): void {
  useEffect(() => {
    if (error) toastError(error);
  }, [error]);
}
