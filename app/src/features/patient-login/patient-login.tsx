import { useSearchParams } from "react-router";
import { PatientLoginView } from "./patient-login-view";
import type { MagicTokenResult } from "./patient-session";
import { api } from "../../lib/api";

function consumeMagicToken(token: string): Promise<MagicTokenResult> {
  return api.post<MagicTokenResult>("/api/v1/public-bot/magic-token/consume", { token });
}

/** The patient magic-link page (`/patient-login?token=…`, outside the shell). */
export function PatientLoginPage() {
  const [searchParams] = useSearchParams();
  return <PatientLoginView token={searchParams.get("token")} consume={consumeMagicToken} />;
}
