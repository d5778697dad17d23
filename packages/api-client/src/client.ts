import { createCatalogGroup } from "./groups/catalog";
import { createDoctorsGroup } from "./groups/doctors";
import { createDoctorGroup } from "./groups/doctor";
import { createIcd10Group } from "./groups/icd10";
import { createServicesGroup } from "./groups/services";
import { createCashierGroup, createCashierTransactionCalls } from "./groups/cashier";
import { createNurseGroup } from "./groups/nurse";
import { createShiftOperatorsGroup } from "./groups/shift-operators";
import { createShiftSchedulesGroup } from "./groups/shift-schedules";
import { createShiftsGroup } from "./groups/shifts";
import { createStaffGroup } from "./groups/staff";
import { createAppointmentsGroup } from "./groups/appointments";
import { createPatientsGroup } from "./groups/patients";
import { createPaymentQrGroup } from "./groups/payment-qr";
import { createPrintersGroup } from "./groups/printers";
import { createReceptionGroup } from "./groups/reception";
import { createQueuesGroup } from "./groups/queues";
import { createReferralsGroup } from "./groups/referrals";
import { createAuditGroup } from "./groups/audit";
import { createClinicAppointmentsGroup } from "./groups/clinic-appointments";
import { createJournalGroup } from "./groups/journal";
import { createTransactionCorrectionsGroup } from "./groups/transaction-corrections";
import { createTrashGroup } from "./groups/trash";
import { sendRequest, type ExtraHeaders, type TulporApiClientOptions } from "./request";

/**
 * The five request methods. Operation groups (`api.patients`, `api.catalog`, …) are built on this
 * interface: each group lives in its own module under `src/groups/` as a function
 * `create<Name>Group(http: HttpMethods)` and is attached as a read-only field of TulporApiClient.
 */
export interface HttpMethods {
  get<T = unknown>(path: string, headers?: ExtraHeaders): Promise<T>;
  post<T = unknown>(path: string, body?: unknown, headers?: ExtraHeaders): Promise<T>;
  patch<T = unknown>(path: string, body?: unknown, headers?: ExtraHeaders): Promise<T>;
  put<T = unknown>(path: string, body?: unknown, headers?: ExtraHeaders): Promise<T>;
  delete<T = unknown>(path: string, bodyOrHeaders?: unknown, headers?: ExtraHeaders): Promise<T>;
}

/** A second argument of `delete` is headers only when it is a plain object of texts alone. */
function isHeaderMap(value: unknown): value is ExtraHeaders {
  return (
    typeof value === "object" &&
    value !== null &&
    !Array.isArray(value) &&
    Object.values(value).every((v) => typeof v === "string")
  );
}

export class TulporApiClient implements HttpMethods {
  readonly #options: TulporApiClientOptions;

  // Operation groups, one module each under ./groups.
  readonly catalog = createCatalogGroup(this);
  readonly services = createServicesGroup(this);
  readonly doctors = createDoctorsGroup(this);
  readonly shifts = createShiftsGroup(this);
  readonly cashier = createCashierGroup(this);
  readonly transactions = { ...createCashierTransactionCalls(this), ...createTransactionCorrectionsGroup(this) };
  readonly shiftOperators = createShiftOperatorsGroup(this);
  readonly shiftSchedules = createShiftSchedulesGroup(this);
  readonly nurse = createNurseGroup(this);
  readonly staff = createStaffGroup(this);
  readonly patients = createPatientsGroup(this);
  readonly appointments = createAppointmentsGroup(this);
  readonly reception = createReceptionGroup(this);
  readonly paymentQr = createPaymentQrGroup(this);
  readonly referrals = createReferralsGroup(this);
  readonly queues = createQueuesGroup(this);
  readonly printers = createPrintersGroup(this);
  readonly journal = createJournalGroup(this);
  readonly audit = createAuditGroup(this);
  readonly trash = createTrashGroup(this);
  readonly clinicAppointments = createClinicAppointmentsGroup(this);
  // Doctor workspace.
  readonly doctor = createDoctorGroup(this);
  readonly icd10 = createIcd10Group(this);

  constructor(options: TulporApiClientOptions) {
    this.#options = { ...options };
  }

  get<T = unknown>(path: string, headers?: ExtraHeaders): Promise<T> {
    return sendRequest<T>(this.#options, "GET", path, undefined, headers);
  }

  post<T = unknown>(path: string, body?: unknown, headers?: ExtraHeaders): Promise<T> {
    return sendRequest<T>(this.#options, "POST", path, body, headers);
  }

  patch<T = unknown>(path: string, body?: unknown, headers?: ExtraHeaders): Promise<T> {
    return sendRequest<T>(this.#options, "PATCH", path, body, headers);
  }

  put<T = unknown>(path: string, body?: unknown, headers?: ExtraHeaders): Promise<T> {
    return sendRequest<T>(this.#options, "PUT", path, body, headers);
  }

  /** `delete(path, headers)` or `delete(path, body, headers)`; see isHeaderMap. */
  delete<T = unknown>(path: string, bodyOrHeaders?: unknown, headers?: ExtraHeaders): Promise<T> {
    if (headers === undefined && bodyOrHeaders !== undefined && isHeaderMap(bodyOrHeaders)) {
      return sendRequest<T>(this.#options, "DELETE", path, undefined, bodyOrHeaders);
    }
    return sendRequest<T>(this.#options, "DELETE", path, bodyOrHeaders, headers);
  }
}

export function createClient(options: TulporApiClientOptions): TulporApiClient {
  return new TulporApiClient(options);
}
