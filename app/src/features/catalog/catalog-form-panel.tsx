import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { CatalogRow } from "@tulpor/api-client";
import { Button, SidePanel } from "@tulpor/ui-web";
import { useRef, useState, type SyntheticEvent } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { messageOr } from "../../lib/error-text";
import { catalogListKey, type CatalogClient } from "./catalog-client";
import type { EntityConfig } from "./entity-config";
import { FieldWidget } from "./field-widgets";
import { editRowValues, newRowValues, requiredFieldErrors, updateVersion, type FormValues, type RequiredProblem } from "./form-values";

export interface CatalogFormPanelProps {
  entity: string;
  config: EntityConfig;
  client: CatalogClient;
  /** The row being edited; absent for a new row. */
  row?: CatalogRow;
  onClose: () => void;
}

/** The side panel that creates or edits one catalog row. */
export function CatalogFormPanel({ entity, config, client, row, onClose }: CatalogFormPanelProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [values, setValues] = useState<FormValues>(() => (row ? editRowValues(config, row) : newRowValues(config)));
  const [problems, setProblems] = useState<Record<string, RequiredProblem>>({});
  const [serverError, setServerError] = useState<string | null>(null);
  // A ref, not the state: two clicks within one render must still send one request.
  const sending = useRef(false);

  const save = useMutation({
    mutationFn: (body: FormValues) =>
      row ? client.update(entity, row.id, body, updateVersion(row)) : client.create(entity, body),
    onSuccess: async () => {
      toast.success(row ? t("settings.catalogEditor.updated", "Yangilandi") : t("settings.catalogEditor.saved", "Muvaffaqiyatli saqlandi"));
      onClose();
      await queryClient.invalidateQueries({ queryKey: catalogListKey(entity) });
    },
    onError: (error) => {
      const fallback = row
        ? t("settings.catalogEditor.updateFailed", "Yangilashda xatolik")
        : t("settings.catalogEditor.saveFailed", "Saqlashda xatolik");
      toast.error(messageOr(error, fallback));
      setServerError(messageOr(error, t("settings.catalogEditor.serverError", "Server xatosi")));
    },
    onSettled: () => {
      sending.current = false;
    },
  });

  const problemText = (problem: RequiredProblem) =>
    problem === "uz-latn"
      ? t("settings.catalogEditor.uzLatnRequired", "O‘zbekcha (lotin) majburiy")
      : t("settings.catalogEditor.required", "Majburiy maydon");

  const onChange = (next: FormValues) => {
    setValues(next);
    if (Object.keys(problems).length > 0) setProblems(requiredFieldErrors(config, next));
  };

  const submit = (event: SyntheticEvent) => {
    event.preventDefault();
    if (sending.current) return;
    const found = requiredFieldErrors(config, values);
    setProblems(found);
    if (Object.keys(found).length > 0) {
      toast.error(t("settings.catalogEditor.requiredMissing", "Majburiy maydonlar to‘ldirilmagan"));
      return;
    }
    sending.current = true;
    setServerError(null);
    save.mutate(values);
  };

  const formId = `catalog-form-${entity}`;
  const title = row
    ? t("settings.catalogEditor.editTitle", "Tahrirlash — {{title}}", { title: t(config.titleKey, config.title) })
    : t("settings.catalogEditor.newTitle", "Yangi yozuv — {{title}}", { title: t(config.titleKey, config.title) });

  return (
    <SidePanel
      open
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      title={title}
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            {t("settings.catalogEditor.cancel", "Bekor qilish")}
          </Button>
          <Button type="submit" form={formId} disabled={save.isPending}>
            {save.isPending ? t("settings.catalogEditor.saving", "Saqlanmoqda…") : t("settings.catalogEditor.save", "Saqlash")}
          </Button>
        </>
      }
    >
      <form id={formId} noValidate onSubmit={submit} className="flex flex-col gap-4" data-testid="catalog-form">
        {serverError !== null && (
          <div role="alert" className="rounded-md border border-red-300 bg-red-50 px-3 py-2 text-sm text-red-700 dark:border-red-800 dark:bg-red-950 dark:text-red-300">
            {serverError}
          </div>
        )}
        {config.fields.map((field) => {
          const problem = problems[field.key];
          return (
            <FieldWidget
              key={field.key}
              field={field}
              values={values}
              onChange={onChange}
              error={problem === undefined ? undefined : problemText(problem)}
            />
          );
        })}
      </form>
    </SidePanel>
  );
}
