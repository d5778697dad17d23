import { LoaderCircle } from "lucide-react";

/** A small turning circle for buttons whose action runs. */
export function Spinner() {
  return <LoaderCircle aria-hidden="true" data-testid="spinner" className="h-4 w-4 animate-spin" />;
}
