import { useMemo } from "react";
import { useNavigate } from "react-router";
import { OnboardingWizard, type OnboardingActions } from "./onboarding-wizard";
import { trackEvent } from "../../lib/analytics";
import { api } from "../../lib/api";
import { supabase } from "../../lib/supabase";

/** The new-clinic wizard, wired to the clinic API and the authentication client. */
export function OnboardingPage() {
  const navigate = useNavigate();
  const actions = useMemo<OnboardingActions>(
    () => ({
      createClinic: (form) => api.post("/api/v1/auth/onboarding", form),
      refreshSession: async () => {
        const { error } = await supabase.auth.refreshSession();
        if (error) throw error;
      },
      track: trackEvent,
      done: () => void navigate("/dashboard?welcome=1"),
    }),
    [navigate],
  );
  return <OnboardingWizard actions={actions} />;
}
