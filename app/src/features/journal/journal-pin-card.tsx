import { useMutation, useQuery } from "@tanstack/react-query";
import { Button, Card, FIELD_CLASS, cn } from "@tulpor/ui-web";
import { Eye, EyeOff } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { pinDigits } from "../shifts/pin-digits";
import { canChangePin, pinsDiffer, type PinForm } from "./pin-form";

function PinInput({ label, value, onChange }: { label: string; value: string; onChange: (value: string) => void }) {
  const { t } = useTranslation();
  const [shown, setShown] = useState(false);
  const toggle = shown ? t("journal.pin.hide", "PINni yashirish") : t("journal.pin.show", "PINni ko'rsatish");
  return (
    <label className="flex flex-col gap-1.5 text-sm font-medium">
      {label}
      <span className="relative flex items-center">
        <input
          type={shown ? "text" : "password"}
          inputMode="numeric"
          autoComplete="off"
          className={cn(FIELD_CLASS, "pr-10 tracking-widest")}
          value={value}
          onChange={(event) => onChange(pinDigits(event.target.value))}
        />
        <button type="button" className="absolute right-2 text-muted-foreground" aria-label={toggle} title={toggle} onClick={() => setShown((value) => !value)}>
          {shown ? <EyeOff className="h-4 w-4" aria-hidden /> : <Eye className="h-4 w-4" aria-hidden />}
        </button>
      </span>
    </label>
  );
}

const EMPTY: PinForm = { current: "", next: "", confirm: "" };

/** "Jurnal PIN-kodi": the owner changes the code that guards corrections of money records. */
export function JournalPinCard() {
  const { t } = useTranslation();
  const [form, setForm] = useState<PinForm>(EMPTY);
  const state = useQuery({ queryKey: ["journal", "pin"], queryFn: () => api.journal.pinState(), retry: false });
  const change = useMutation({
    mutationFn: () => api.journal.changePin(form.current, form.next),
    onSuccess: () => {
      toast.success(t("journal.pin.changed", "PIN yangilandi"));
      setForm(EMPTY);
      void state.refetch();
    },
    onError: (error) => toastError(error, t("journal.pin.notChanged", "PIN o'zgartirilmadi")),
  });
  const set = (field: keyof PinForm) => (value: string) => setForm((old) => ({ ...old, [field]: value }));

  return (
    <Card className="flex flex-col gap-4 p-4" data-testid="journal-pin-card">
      <h2 className="text-lg font-semibold">{t("journal.pin.title", "Jurnal PIN-kodi")}</h2>
      {state.data && !state.data.changed && (
        <p className="rounded-md border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900 dark:bg-amber-950 dark:text-amber-100">
          {t("journal.pin.initial", "Har bir yangi klinikaning boshlang‘ich jurnal PIN-kodi: {{pin}}.", { pin: state.data.initial_pin })}{" "}
          {t("journal.pin.changeAdvice", "Xavfsizlik uchun buni o‘zgartirish tavsiya etiladi.")}
        </p>
      )}
      <p className="rounded-md border border-blue-300 bg-blue-50 p-3 text-sm text-blue-900 dark:bg-blue-950 dark:text-blue-100">
        {t("journal.pin.usage", "Jurnal oynasida yozuvlarni tahrirlash va o'chirish uchun ishlatiladi. 4-8 raqam.")}
      </p>
      <div className="grid gap-3 md:grid-cols-3">
        <PinInput label={t("journal.pin.current", "Joriy PIN")} value={form.current} onChange={set("current")} />
        <PinInput label={t("journal.pin.new", "Yangi PIN (4-8 raqam)")} value={form.next} onChange={set("next")} />
        <PinInput label={t("journal.pin.confirm", "Yangi PINni tasdiqlang")} value={form.confirm} onChange={set("confirm")} />
      </div>
      {pinsDiffer(form) && <p className="text-sm text-red-600">{t("journal.pin.mismatch", "PINlar mos kelmaydi")}</p>}
      <div>
        <Button disabled={!canChangePin(form) || change.isPending} onClick={() => change.mutate()}>
          {change.isPending ? t("journal.pin.saving", "Saqlanmoqda...") : t("journal.pin.submit", "PINni yangilash")}
        </Button>
      </div>
    </Card>
  );
}
