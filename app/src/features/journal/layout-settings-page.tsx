import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { Button, Card, FIELD_CLASS, cn } from "@tulpor/ui-web";
import { Lock } from "lucide-react";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { EmptyState } from "../../components/empty-state";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import type { LayoutRow } from "./feed-types";
import { LAYOUT_KEY } from "./journal-keys";
import { draftOf, fullyLocked, overrideBody, type LayoutDraft } from "./layout-form";
import { COLOR_TONES, TONE_SWATCH } from "./source-meta";

function Field({ label, locked, children }: { label: string; locked: boolean; children: ReactNode }) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col gap-1.5 text-sm font-medium">
      <span className="flex items-center gap-1">
        {label}
        {locked && <Lock className="h-3 w-3 text-muted-foreground" aria-label={t("journal.layout.locked", "Qulflangan")} />}
      </span>
      {children}
    </div>
  );
}

function SourceCard({ row }: { row: LayoutRow }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [draft, setDraft] = useState<LayoutDraft>(() => draftOf(row));
  const allLocked = fullyLocked(row);
  const after = () => queryClient.invalidateQueries({ queryKey: LAYOUT_KEY });
  const save = useMutation({
    mutationFn: () => api.journal.upsertOverride(overrideBody(row, draft)),
    onSuccess: () => {
      toast.success(t("journal.layout.saved", "Saqlandi (faqat shu klinika uchun)"));
      void after();
    },
    onError: (error) => toastError(error),
  });
  const reset = useMutation({
    mutationFn: () => api.journal.deleteOverride(row.source_key),
    onSuccess: () => {
      toast.success(t("journal.layout.reset", "Standartga qaytarildi"));
      // The card is keyed by the row's content, so the default read again starts a fresh draft.
      void after();
    },
    onError: (error) => toastError(error),
  });

  return (
    <Card className="flex flex-col gap-3 p-4" data-testid="layout-card" data-source={row.source_key}>
      <div className="flex items-center gap-2">
        <span className="text-xs text-muted-foreground">{t("journal.layout.source", "Manba")}</span>
        <code className="text-sm">{row.source_key}</code>
        {allLocked && <span className="rounded-full bg-muted px-2 py-0.5 text-xs">{t("journal.layout.locked", "Qulflangan")}</span>}
      </div>
      <div className="grid gap-3 md:grid-cols-[1fr_8rem]">
        <Field label={t("journal.layout.label", "Nom")} locked={row.is_locked_label}>
          <input className={FIELD_CLASS} maxLength={60} disabled={row.is_locked_label} value={draft.label} onChange={(event) => setDraft({ ...draft, label: event.target.value })} />
        </Field>
        <Field label={t("journal.layout.order", "Tartib")} locked={row.is_locked_order}>
          <input className={FIELD_CLASS} inputMode="numeric" disabled={row.is_locked_order} value={draft.sortOrder} onChange={(event) => setDraft({ ...draft, sortOrder: event.target.value })} />
        </Field>
      </div>
      <Field label={t("journal.layout.colour", "Rang")} locked={row.is_locked_color}>
        <div className="flex flex-wrap gap-1.5" role="radiogroup">
          {COLOR_TONES.map((tone) => (
            <button
              key={tone}
              type="button"
              role="radio"
              aria-checked={draft.colorTone === tone}
              aria-label={tone}
              title={tone}
              disabled={row.is_locked_color}
              onClick={() => setDraft({ ...draft, colorTone: tone })}
              className={cn("h-6 w-6 rounded-full border-2 disabled:opacity-40", TONE_SWATCH[tone], draft.colorTone === tone ? "border-foreground" : "border-transparent")}
            />
          ))}
        </div>
      </Field>
      <Field label={draft.visible ? t("journal.layout.visible", "Ko‘rinadi") : t("journal.layout.hidden", "Yashirin")} locked={row.is_locked_visible}>
        <input type="checkbox" role="switch" className="h-4 w-4" disabled={row.is_locked_visible} checked={draft.visible} onChange={(event) => setDraft({ ...draft, visible: event.target.checked })} />
      </Field>
      <div className="flex flex-wrap gap-2">
        <Button size="sm" disabled={allLocked || save.isPending} onClick={() => save.mutate()}>{t("journal.layout.save", "Saqlash")}</Button>
        <Button size="sm" variant="outline" disabled={reset.isPending} onClick={() => reset.mutate()}>{t("journal.layout.resetButton", "Standartga qaytarish")}</Button>
      </div>
    </Card>
  );
}

/** "Jurnal ko‘rinishi": each source's name, colour, order and visibility for this clinic. */
export function JournalLayoutSettingsPage() {
  const { t } = useTranslation();
  const layout = useQuery({ queryKey: LAYOUT_KEY, queryFn: () => api.journal.layout() });
  return (
    <section className="mx-auto flex max-w-4xl flex-col gap-4 p-4 md:p-6">
      <header>
        <p className="text-xs uppercase tracking-wide text-muted-foreground">{t("journal.layout.eyebrow", "Sozlamalar")}</p>
        <h1 className="text-2xl font-semibold">{t("settings.journalLayout", "Jurnal ko‘rinishi")}</h1>
        <p className="text-sm text-muted-foreground">
          {t("journal.layout.text", "Jurnaldagi manbalarning nomi, rangi, tartibi va ko‘rinishini moslang. Qulflangan maydonlarni faqat platforma administratori o‘zgartira oladi.")}
        </p>
      </header>
      {layout.isPending ? (
        <p className="text-sm text-muted-foreground" role="status">{t("app.loading", "Yuklanmoqda…")}</p>
      ) : layout.isError ? (
        <EmptyState title={t("journal.layout.readFailed", "Ko‘rinishni o‘qib bo‘lmadi")} hint={layout.error.message} />
      ) : (
        <div className="grid gap-3 md:grid-cols-2">
          {layout.data.map((row) => (
            <SourceCard key={`${row.source_key}:${JSON.stringify(row)}`} row={row} />
          ))}
        </div>
      )}
    </section>
  );
}
