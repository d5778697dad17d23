import { Button, TextField } from "@tulpor/ui-web";
import { Zap } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type SyntheticEvent } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate, useSearchParams } from "react-router";
import { toast } from "sonner";
import { BUILD_SETTINGS } from "../../lib/build-settings";
import { errorText } from "../../lib/error-text";
import { useGoogleEnabled } from "./google-availability";
import { startGoogleSignIn } from "./google-sign-in";
import { invoke, isDesktopHost } from "../../lib/platform";
import { supabase } from "../../lib/supabase";
import { Spinner } from "../../components/spinner";
import { GoogleMark } from "./google-mark";

/** The sign-in card's body: Google, or e-mail and password; the demo and sign-up links below. */
export function SignInForm() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const [searchParams] = useSearchParams();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [passwordBusy, setPasswordBusy] = useState(false);
  const [googleBusy, setGoogleBusy] = useState(false);
  const googleAutoStarted = useRef(false);
  // Offered only when the service reports Google on; hidden while its settings load or fail.
  const googleEnabled = useGoogleEnabled();

  const signInWithPassword = async (event: SyntheticEvent) => {
    event.preventDefault();
    setPasswordBusy(true);
    let failure: string | null = null;
    try {
      const { error } = await supabase.auth.signInWithPassword({ email, password });
      if (error) failure = error.message;
    } catch (error) {
      failure = errorText(error);
    }
    setPasswordBusy(false);
    if (failure !== null) {
      toast.error(failure);
      return;
    }
    void navigate("/dashboard");
  };

  const signInWithGoogle = useCallback(async () => {
    setGoogleBusy(true);
    const outcome = await startGoogleSignIn({
      auth: supabase.auth,
      desktop: isDesktopHost(),
      openUrl: (url) => invoke("opener.open_url", { url }),
      origin: window.location.origin,
      language: i18n.language,
    });
    // While waiting for the tokens the spinner stays: they arrive by link or by redirect.
    if (outcome.kind === "waiting") return;
    setGoogleBusy(false);
    if (outcome.kind === "failed") toast.error(outcome.message);
    else if (outcome.kind === "no-url") toast.error(t("auth.googleStartFailed", "Google kirishni boshlab bo‘lmadi"));
    else toast.error(t("auth.browserOpenFailed", "Brauzer ochilmadi"));
  }, [t, i18n]);

  // A link from the website's sign-up page (?signup=google) starts Google once, if it is on.
  useEffect(() => {
    if (!googleEnabled || searchParams.get("signup") !== "google" || googleAutoStarted.current) return;
    googleAutoStarted.current = true;
    void signInWithGoogle();
  }, [googleEnabled, searchParams, signInWithGoogle]);

  const busy = passwordBusy || googleBusy;

  return (
    <div className="flex flex-col gap-5">
      {googleEnabled && (
        <>
          <Button variant="outline" className="w-full" disabled={busy} onClick={() => void signInWithGoogle()}>
            {googleBusy ? <Spinner /> : <GoogleMark />}
            {t("auth.google", "Google bilan davom etish")}
          </Button>

          <div className="flex items-center gap-3 text-xs uppercase text-muted-foreground">
            <span className="h-px flex-1 bg-border" />
            {t("auth.or", "yoki")}
            <span className="h-px flex-1 bg-border" />
          </div>
        </>
      )}

      <form className="flex flex-col gap-4" onSubmit={(event) => void signInWithPassword(event)}>
        <TextField
          label={t("auth.email", "Elektron pochta")}
          type="email"
          name="email"
          autoComplete="username"
          required
          placeholder="admin@klinika.uz"
          value={email}
          onChange={(event) => setEmail(event.target.value)}
        />
        <TextField
          label={t("auth.password", "Parol")}
          type="password"
          name="password"
          autoComplete="current-password"
          required
          placeholder="••••••••"
          value={password}
          onChange={(event) => setPassword(event.target.value)}
        />
        <Button type="submit" className="w-full" disabled={busy}>
          {passwordBusy && <Spinner />}
          {t("auth.submit", "Kirish")}
        </Button>
      </form>

      <div className="flex flex-col items-center gap-2 text-sm">
        <a href={`${BUILD_SETTINGS.portalUrl}/demo`} className="inline-flex items-center gap-1 font-medium text-primary hover:underline">
          <Zap aria-hidden="true" className="h-4 w-4" />
          {t("auth.tryDemo", "Demo sinab ko‘ring")}
        </a>
        <p className="text-muted-foreground">
          {t("auth.noAccount", "Hisob yo'qmi?")}{" "}
          <a href={`${BUILD_SETTINGS.portalUrl}/signup`} className="font-medium text-primary hover:underline">
            {t("auth.signUp", "Ro‘yxatdan o‘tish")}
          </a>
        </p>
      </div>
    </div>
  );
}
