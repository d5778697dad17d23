import { useMutation, useQueryClient, type QueryKey } from "@tanstack/react-query";
import { Button } from "@tulpor/ui-web";
import { Pencil, Plus, Trash2 } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { toastError } from "../../lib/toast-error";

export interface ShiftSettingsPageProps {
  testId: string;
  title: string;
  description: string;
  addLabel: string;
  onAdd: () => void;
  /** The list is still loading. */
  pending: boolean;
  /** The list has nothing: emptyState stands in its place. */
  isEmpty: boolean;
  emptyState: ReactNode;
  /** The open dialog, if any. */
  dialog: ReactNode;
  /** The list. */
  children: ReactNode;
}

/** The frame of the shift settings pages: heading, hint, the add button and the list's states. */
export function ShiftSettingsPage({ testId, title, description, addLabel, onAdd, pending, isEmpty, emptyState, dialog, children }: ShiftSettingsPageProps) {
  const { t } = useTranslation();
  return (
    <section className="flex max-w-5xl flex-1 flex-col gap-4" data-testid={testId}>
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-semibold">{title}</h1>
          <p className="text-sm text-muted-foreground">{description}</p>
        </div>
        <Button onClick={onAdd}>
          <Plus className="h-4 w-4" aria-hidden />
          {addLabel}
        </Button>
      </header>

      {pending ? (
        <p className="text-sm text-muted-foreground">{t("app.loading", "Yuklanmoqda…")}</p>
      ) : isEmpty ? (
        emptyState
      ) : (
        children
      )}

      {dialog}
    </section>
  );
}

/** Removes one row by its id, tells so and refreshes the reads under the key. */
export function useRowRemoval(remove: (id: string) => Promise<unknown>, doneText: string, queryKey: QueryKey) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: remove,
    onSuccess: async () => {
      toast.success(doneText);
      await queryClient.invalidateQueries({ queryKey });
    },
    onError: (error) => toastError(error),
  });
}

export function EditRowButton({ onClick }: { onClick: () => void }) {
  const { t } = useTranslation();
  return (
    <Button size="sm" variant="ghost" onClick={onClick}>
      <Pencil className="h-4 w-4" aria-hidden />
      {t("settings.operators.edit", "Tahrir")}
    </Button>
  );
}

export function RemoveRowButton({ label, className, disabled, onClick }: { label: string; className: string; disabled: boolean; onClick: () => void }) {
  return (
    <Button size="icon" variant="ghost" className={className} aria-label={label} disabled={disabled} onClick={onClick}>
      <Trash2 className="h-4 w-4" aria-hidden />
    </Button>
  );
}
