import { useEffect, useReducer, useRef } from "react";
import { clearDraft, readDraft, writeDraftChanges } from "./reception-draft";
import { initialForm, receptionFormReducer, type ReceptionForm } from "./reception-form";

/**
 * The desk's form: starts from the stored draft, writes every later change of a draft field back,
 * and removes the stored fields when the form is reset.
 */
export function useReceptionForm() {
  const [form, dispatch] = useReducer(receptionFormReducer, undefined, () => initialForm(readDraft()));
  const stored = useRef<ReceptionForm>(form);

  useEffect(() => {
    const before = stored.current;
    if (before === form) return;
    stored.current = form;
    if (form.resets !== before.resets) clearDraft();
    else writeDraftChanges(before, form);
  }, [form]);

  return [form, dispatch] as const;
}
