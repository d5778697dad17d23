import { Button, Card, cn } from "@tulpor/ui-web";
import { useRef, useState, type ComponentType } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { PartyPopper } from "lucide-react";
import { errorText } from "../../lib/error-text";
import { Spinner } from "../../components/spinner";
import { canLeaveClinicStep, DEFAULT_ONBOARDING_FORM, isHexColour, STEP_COUNT, type OnboardingForm } from "./onboarding-form";
import { BrandStep, ClinicStep, LocaleStep, TeamStep, TypeStep, type StepProps } from "./onboarding-steps";

/** What finishing does besides the page itself; the page passes the real calls. */
export interface OnboardingActions {
  /** POST /api/v1/auth/onboarding with the form. */
  createClinic: (form: OnboardingForm) => Promise<unknown>;
  /** Refreshes the session so that the new token carries the clinic and the role. */
  refreshSession: () => Promise<void>;
  track: (event: string, properties: Record<string, unknown>) => void;
  /** Leaves the wizard for the dashboard's welcome. */
  done: () => void;
}

interface StepDef {
  progressKey: string;
  progress: string;
  titleKey: string;
  title: string;
  subtitleKey?: string;
  subtitle?: string;
  Content: ComponentType<StepProps>;
}

const STEPS: readonly StepDef[] = [
  {
    progressKey: "onboarding.steps.clinic.progress",
    progress: "Klinika",
    titleKey: "onboarding.steps.clinic.title",
    title: "Klinikangiz haqida",
    subtitleKey: "onboarding.steps.clinic.subtitle",
    subtitle: "Bemoringiz ko'radigan nom va URL",
    Content: ClinicStep,
  },
  {
    progressKey: "onboarding.steps.locale.progress",
    progress: "Til & joy",
    titleKey: "onboarding.steps.locale.title",
    title: "Til va vaqt zonasi",
    subtitleKey: "onboarding.steps.locale.subtitle",
    subtitle: "Sukut bo'yicha til va mintaqa",
    Content: LocaleStep,
  },
  {
    progressKey: "onboarding.steps.type.progress",
    progress: "Turi",
    titleKey: "onboarding.steps.type.title",
    title: "Tashkilot turi",
    subtitleKey: "onboarding.steps.type.subtitle",
    subtitle: "Bizga sizga moslashishga yordam beradi",
    Content: TypeStep,
  },
  {
    progressKey: "onboarding.steps.team.progress",
    progress: "Jamoa",
    titleKey: "onboarding.steps.team.title",
    title: "Jamoa o'lchami",
    Content: TeamStep,
  },
  {
    progressKey: "onboarding.steps.brand.progress",
    progress: "Brend",
    titleKey: "onboarding.steps.brand.title",
    title: "Brend rangi",
    subtitleKey: "onboarding.steps.brand.subtitle",
    subtitle: "Logo keyinroq qo'shasiz",
    Content: BrandStep,
  },
];

/** The five-step new-clinic wizard; finishing creates the clinic and runs once at a time. */
export function OnboardingWizard({ actions }: { actions: OnboardingActions }) {
  const { t } = useTranslation();
  const [step, setStep] = useState(1);
  const [form, setForm] = useState<OnboardingForm>(DEFAULT_ONBOARDING_FORM);
  const [submitting, setSubmitting] = useState(false);
  // A ref, not the state: two clicks within one render must still send one request.
  const finishing = useRef(false);

  const last = step === STEP_COUNT;
  const canGoOn = step !== 1 || canLeaveClinicStep(form);

  const finish = async () => {
    if (finishing.current) return;
    if (!isHexColour(form.primaryColor)) {
      toast.error(t("onboarding.badColour", "Rang #RRGGBB ko‘rinishida bo‘lishi kerak"));
      return;
    }
    finishing.current = true;
    setSubmitting(true);
    try {
      await actions.createClinic(form);
      await actions.refreshSession();
    } catch (error) {
      toast.error(errorText(error));
      finishing.current = false;
      setSubmitting(false);
      return;
    }
    actions.track("onboarding_completed", { org_type: form.organizationType });
    actions.done();
  };

  const current = STEPS[step - 1];
  if (!current) return null;

  const next = () => {
    if (last) void finish();
    else setStep(step + 1);
  };

  return (
    <div className="mx-auto flex w-full max-w-2xl flex-col gap-4 p-4 sm:p-8" data-testid="onboarding">
      <div className="flex items-center gap-3">
        <ol className="grid flex-1 grid-cols-5 gap-2" aria-label={t("onboarding.progress", "Bosqichlar")}>
          {STEPS.map((def, index) => (
            <li key={def.progressKey} className="flex flex-col gap-1.5" aria-current={index + 1 === step ? "step" : undefined}>
              <span className={cn("h-1.5 rounded-full", index < step ? "bg-primary" : "bg-muted")} />
              <span className={cn("text-xs", index < step ? "text-foreground" : "text-muted-foreground")}>
                {t(def.progressKey, def.progress)}
              </span>
            </li>
          ))}
        </ol>
        <span className="text-sm tabular-nums text-muted-foreground" data-testid="onboarding-counter">
          {step} / {STEP_COUNT}
        </span>
      </div>

      <Card className="p-6 sm:p-8">
        <h1 className="text-xl font-semibold">{t(current.titleKey, current.title)}</h1>
        {current.subtitleKey && current.subtitle && (
          <p className="mt-1 text-sm text-muted-foreground">{t(current.subtitleKey, current.subtitle)}</p>
        )}
        <div className="mt-6">
          <current.Content form={form} onChange={setForm} />
        </div>
        <div className="mt-8 flex justify-between gap-3">
          <Button variant="outline" disabled={step === 1 || submitting} onClick={() => setStep(step - 1)}>
            {t("onboarding.back", "Orqaga")}
          </Button>
          <Button disabled={!canGoOn || (last && submitting)} onClick={next}>
            {last && submitting && <Spinner />}
            {last ? t("onboarding.finish", "Yakunlash") : t("onboarding.next", "Keyingi")}
            {last && <PartyPopper className="h-4 w-4" aria-hidden />}
          </Button>
        </div>
      </Card>

      <p className="text-center text-xs text-muted-foreground">
        {t("onboarding.laterNote", "Hammasini keyinroq Sozlamalardan o‘zgartirish mumkin")}
      </p>
    </div>
  );
}
