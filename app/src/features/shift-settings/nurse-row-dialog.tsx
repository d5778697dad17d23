import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { FIELD_CLASS, TextField } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { readFloor } from "./nurse-rows";
import { NURSE_WEEKDAYS } from "./weekdays";
import { toastError } from "../../lib/toast-error";
import { FormDialog } from "../../components/closable-dialog";

/** "Yangi navbatchilik qatori": one nurse × floor × weekday row; saving an existing triple replaces it. */
export function NurseRowDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const staff = useQuery({ queryKey: ["staff", "list"], queryFn: () => api.staff.list() });
  const nurses = (staff.data ?? []).filter((member) => member.role === "nurse");
  const [nurseId, setNurseId] = useState("");
  const [floorText, setFloorText] = useState("1");
  const [day, setDay] = useState(1);
  const [start, setStart] = useState("08:00");
  const [end, setEnd] = useState("20:00");

  const save = useMutation({
    mutationFn: () =>
      api.nurse.upsertSchedule({
        nurse_id: nurseId,
        floor: readFloor(floorText),
        day_of_week: day,
        start_time: start,
        end_time: end,
        is_active: true,
      }),
    onSuccess: async () => {
      toast.success(t("settings.nurseRows.saved", "Saqlandi"));
      onClose();
      await queryClient.invalidateQueries({ queryKey: ["nurse", "schedules"] });
    },
    onError: (error) => toastError(error),
  });

  return (
    <FormDialog
      onClose={onClose}
      title={t("settings.nurseRows.newTitle", "Yangi navbatchilik qatori")}
      submitLabel={t("settings.operators.save", "Saqlash")}
      submitDisabled={nurseId === "" || save.isPending}
      onSubmit={() => save.mutate()}
    >
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("settings.nurseRows.nurse", "Hamshira *")}
        <select className={FIELD_CLASS} value={nurseId} onChange={(event) => setNurseId(event.target.value)}>
          <option value="">{t("settings.nurseRows.pick", "Tanlang...")}</option>
          {nurses.map((nurse) => (
            <option key={nurse.id} value={nurse.id}>
              {nurse.full_name ?? nurse.email ?? nurse.id}
            </option>
          ))}
        </select>
      </label>
      <div className="grid gap-3 sm:grid-cols-2">
        <TextField
          type="number"
          min={1}
          label={t("settings.nurseRows.floor", "Qavat")}
          value={floorText}
          onChange={(event) => setFloorText(event.target.value)}
          onBlur={() => setFloorText(String(readFloor(floorText)))}
        />
        <label className="flex flex-col gap-1.5 text-sm font-medium">
          {t("settings.nurseRows.day", "Kun")}
          <select className={FIELD_CLASS} value={day} onChange={(event) => setDay(Number(event.target.value))}>
            {NURSE_WEEKDAYS.map((d) => (
              <option key={d.day} value={d.day}>
                {t(d.labelKey, d.label)}
              </option>
            ))}
          </select>
        </label>
        <TextField
          type="time"
          label={t("settings.schedules.start", "Boshlanish")}
          value={start}
          onChange={(event) => setStart(event.target.value)}
        />
        <TextField
          type="time"
          label={t("settings.schedules.end", "Tugash")}
          value={end}
          onChange={(event) => setEnd(event.target.value)}
        />
      </div>
      <p className="rounded-lg bg-muted p-3 text-xs text-muted-foreground">
        {t(
          "settings.nurseRows.upsertNote",
          "Bir hamshira bir qavatda bir kun ichida bitta qatorga ega bo‘ladi. Mavjud bo‘lsa, qator qayta yoziladi.",
        )}
      </p>
    </FormDialog>
  );
}
