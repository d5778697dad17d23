import type { BookableService, CheckoutBody, Doctor } from "@tulpor/api-client";
import { uzDateText, uzTimeText } from "../../lib/uz-date";
import type { QueueTicket } from "./ticket";

export type WalkInGender = "male" | "female";

/** The walk-in dialog's patient fields as typed. */
export interface WalkInPatient {
  lastName: string;
  firstName: string;
  phone: string;
  age: string;
  gender: WalkInGender;
}

export const EMPTY_WALK_IN_PATIENT: WalkInPatient = { lastName: "", firstName: "", phone: "", age: "", gender: "male" };

export const MAX_AGE = 120;
/** The typed age: null when empty, a whole number from 0 to 120, or invalid. */
export function readAge(text: string): { age: number | null } | { invalid: true } {
  const trimmed = text.trim();
  if (trimmed === "") return { age: null };
  if (!/^\d{1,3}$/.test(trimmed)) return { invalid: true };
  const age = Number(trimmed);
  return age <= MAX_AGE ? { age } : { invalid: true };
}

/** The date of birth an age gives: 1 January of (year − age); none for age 0, no age or a bad one. */
export function dobFromAge(ageText: string, year: number): string | undefined {
  const read = readAge(ageText);
  if (!("age" in read) || read.age === null || read.age <= 0) return undefined;
  return `${String(year - read.age).padStart(4, "0")}-01-01`;
}

/** True when the patient step can finish: a first name and a valid (or no) age. */
export function patientReady(patient: WalkInPatient): boolean {
  return patient.firstName.trim() !== "" && "age" in readAge(patient.age);
}

/** A service's name: "uz-Latn", else "ru", else "Xizmat". */
export function serviceLabel(service: Pick<BookableService, "name_i18n">): string {
  const names = service.name_i18n;
  return names["uz-Latn"]?.trim() || names.ru?.trim() || "Xizmat";
}

/**
 * The checkout of a walk-in: a new patient put in the doctor's queue. A chosen service is one
 * line at its listed price, left unpaid as the patient's debt (a free service is settled in cash
 * at 0); without a service it is a registration with no lines.
 */
export function walkInCheckoutBody(args: {
  doctorId: string;
  service: Pick<BookableService, "id" | "price_uzs"> | null;
  patient: WalkInPatient;
  year: number;
}): CheckoutBody {
  const { patient, service } = args;
  const phone = patient.phone.trim();
  const dob = dobFromAge(patient.age, args.year);
  const price = service ? Math.max(0, Math.trunc(service.price_uzs)) : 0;
  return {
    patient: {
      first_name: patient.firstName.trim(),
      last_name: patient.lastName.trim(),
      ...(phone === "" ? {} : { phone }),
      ...(dob === undefined ? {} : { dob }),
      gender: patient.gender,
    },
    doctor_id: args.doctorId,
    items: service ? [{ service_id: service.id, quantity: 1, unit_price_uzs: price, discount_uzs: 0 }] : [],
    payment_method: price > 0 ? "debt" : "cash",
    paid_amount_uzs: 0,
    debt_uzs: price,
    add_to_queue: true,
  };
}

/** The ticket of a walk-in the server put in the queue with `ticketNo`. */
export function walkInTicket(args: {
  ticketNo: string;
  doctor: Pick<Doctor, "full_name">;
  roleLabel: string;
  patient: WalkInPatient;
  serviceName: string | null;
  now: Date;
}): QueueTicket {
  return {
    ticketNo: args.ticketNo,
    date: uzDateText(args.now),
    time: uzTimeText(args.now),
    patientName: `${args.patient.lastName.trim()} ${args.patient.firstName.trim()}`.trim(),
    doctorName: args.doctor.full_name,
    doctorRole: args.roleLabel,
    serviceName: args.serviceName,
  };
}
