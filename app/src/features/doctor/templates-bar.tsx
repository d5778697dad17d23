import { useQuery } from "@tanstack/react-query";
import type { DiagnosisTemplate } from "@tulpor/api-client";
import { Button } from "@tulpor/ui-web";
import { BookmarkPlus } from "lucide-react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { DOCTOR_KEYS } from "./doctor-keys";

/** How many templates are offered as chips. */
export const TEMPLATE_CHIPS = 8;

/** "Tayyor shablonlar": the first templates as chips, and the button that saves the form as one. */
export function TemplatesBar({ onApply, onSaveAsTemplate }: { onApply: (template: DiagnosisTemplate) => void; onSaveAsTemplate: () => void }) {
  const { t } = useTranslation();
  const templates = useQuery({ queryKey: DOCTOR_KEYS.templates, queryFn: () => api.doctor.listTemplates() });
  const chips = (templates.data ?? []).slice(0, TEMPLATE_CHIPS);
  return (
    <div className="flex flex-wrap items-center gap-2" data-testid="doctor-templates">
      <span className="text-xs font-semibold uppercase text-muted-foreground">{t("doctor.templates.title", "Tayyor shablonlar")}</span>
      {chips.map((template) => (
        <button
          key={template.id}
          type="button"
          className="rounded-full border border-border px-3 py-1 text-xs hover:bg-muted"
          data-testid="doctor-template-chip"
          onClick={() => onApply(template)}
        >
          {template.name}
        </button>
      ))}
      <Button
        size="icon"
        variant="ghost"
        className="ml-auto h-8 w-8"
        title={t("doctor.templates.saveCurrent", "Joriy holatni shablon sifatida saqlash")}
        aria-label={t("doctor.templates.saveCurrent", "Joriy holatni shablon sifatida saqlash")}
        onClick={onSaveAsTemplate}
      >
        <BookmarkPlus className="h-4 w-4" aria-hidden />
      </Button>
    </div>
  );
}
