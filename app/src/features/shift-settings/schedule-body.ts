import type { ShiftScheduleBody } from "@tulpor/api-client";

export interface ScheduleForm {
  nameUz: string;
  nameRu: string;
  start: string;
  end: string;
  code: string;
  days: number[];
  color: string;
}

export const EMPTY_SCHEDULE_FORM: ScheduleForm = {
  nameUz: "",
  nameRu: "",
  start: "08:00",
  end: "14:00",
  code: "",
  days: [1, 2, 3, 4, 5],
  color: "#2563eb",
};

export function isScheduleFormValid(form: ScheduleForm): boolean {
  return form.nameUz.trim() !== "" && form.start !== "" && form.end !== "" && form.days.length > 0;
}

/** The body sent for a schedule: Russian falls back to Uzbek, times get ":00", an empty code is left out. */
export function scheduleBody(form: ScheduleForm): ShiftScheduleBody {
  const uz = form.nameUz.trim();
  const ru = form.nameRu.trim();
  const code = form.code.trim();
  return {
    name_i18n: { "uz-Latn": uz, ru: ru === "" ? uz : ru },
    ...(code === "" ? {} : { code }),
    color: form.color,
    start_time: `${form.start}:00`,
    end_time: `${form.end}:00`,
    days_of_week: [...form.days],
  };
}
