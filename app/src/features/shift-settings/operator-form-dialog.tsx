import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { ShiftOperator } from "@tulpor/api-client";
import { FIELD_CLASS, TextField } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { OPERATOR_ROLES } from "./operator-roles";
import { isPinComplete } from "../shifts/pin-digits";
import { toastError } from "../../lib/toast-error";
import { ColourPalette } from "../../components/colour-palette";
import { PinField } from "../../components/pin-field";
import { FormDialog } from "../../components/closable-dialog";

/** "Yangi navbatchi" / "Navbatchini tahrirlash". The PIN is asked only when creating. */
export function OperatorFormDialog({ operator, onClose }: { operator?: ShiftOperator; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [fullName, setFullName] = useState(operator?.full_name ?? "");
  const [phone, setPhone] = useState(operator?.phone ?? "");
  const [role, setRole] = useState(operator?.role ?? "cashier");
  const [color, setColor] = useState(operator?.color ?? OPERATOR_ROLES[0]?.color ?? "#2563eb");
  const [pin, setPin] = useState("");

  const valid = fullName.trim().length >= 2 && role !== "" && (operator !== undefined || isPinComplete(pin));

  const save = useMutation({
    mutationFn: async (): Promise<void> => {
      const name = fullName.trim();
      const phoneText = phone.trim();
      const common = { full_name: name, ...(phoneText === "" ? {} : { phone: phoneText }), role, color };
      if (operator) await api.shiftOperators.update(operator.id, common);
      else await api.shiftOperators.create({ ...common, pin });
    },
    onSuccess: async () => {
      toast.success(operator ? t("settings.operators.updated", "Yangilandi") : t("settings.operators.added", "Qo‘shildi"));
      setPin("");
      onClose();
      await queryClient.invalidateQueries({ queryKey: ["shift-operators"] });
    },
    onError: (error) => toastError(error),
  });

  return (
    <FormDialog
      onClose={onClose}
      title={operator ? t("settings.operators.editTitle", "Navbatchini tahrirlash") : t("settings.operators.newTitle", "Yangi navbatchi")}
      description={
        operator
          ? t("settings.operators.editHint", "Navbatchi ma‘lumotlarini yangilang.")
          : t("settings.operators.newHint", "PIN-kod Argon2id bilan xeshlanadi, hech qachon ochiq ko‘rinmaydi.")
      }
      submitLabel={t("settings.operators.save", "Saqlash")}
      submitDisabled={!valid || save.isPending}
      onSubmit={() => save.mutate()}
    >
      <TextField
        label={t("settings.operators.fullName", "To‘liq ism")}
        placeholder={t("settings.operators.fullNamePlaceholder", "Aziza Karimova")}
        value={fullName}
        onChange={(event) => setFullName(event.target.value)}
      />
      <TextField
        label={t("settings.operators.phone", "Telefon")}
        placeholder="+998 ..."
        type="tel"
        value={phone}
        onChange={(event) => setPhone(event.target.value)}
      />
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("settings.operators.role", "Rol")}
        <select className={FIELD_CLASS} value={role} onChange={(event) => setRole(event.target.value)}>
          {OPERATOR_ROLES.map((r) => (
            <option key={r.code} value={r.code}>
              {t(r.labelKey, r.label)}
            </option>
          ))}
        </select>
      </label>
      <ColourPalette label={t("settings.operators.colour", "Rang")} value={color} onChange={setColor} />
      {!operator && <PinField label={t("settings.operators.pin", "PIN kod (4-8 raqam)")} value={pin} onChange={setPin} />}
    </FormDialog>
  );
}
