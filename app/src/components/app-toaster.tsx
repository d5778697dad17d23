import { Toaster } from "sonner";
import { useTheme } from "../providers/theme-context";

/** Toasts at the top right, with coloured success, error and information variants. */
export function AppToaster() {
  const { applied } = useTheme();
  return <Toaster position="top-right" richColors theme={applied === "dark" ? "dark" : "light"} />;
}
