import type { HttpMethods } from "../client";

/** "cashier", "receptionist", "manager", "admin"; another code is shown as it is. */
export type ShiftOperatorRole = string;

export interface ShiftOperator {
  id: string;
  full_name: string;
  phone?: string | null;
  role: ShiftOperatorRole;
  color?: string | null;
  is_active: boolean;
  sort_order: number;
  pin_locked_until?: string | null;
}

export interface CreateShiftOperatorBody {
  full_name: string;
  phone?: string;
  role: ShiftOperatorRole;
  color?: string;
  pin: string;
  profile_id?: string;
  sort_order?: number;
}

export interface UpdateShiftOperatorBody {
  full_name?: string;
  phone?: string;
  role?: ShiftOperatorRole;
  color?: string;
  is_active?: boolean;
  sort_order?: number;
}

export function createShiftOperatorsGroup(http: HttpMethods) {
  return {
    list: (includeArchived = false) =>
      http.get<ShiftOperator[]>(`/api/v1/shift-operators${includeArchived ? "?includeArchived=true" : ""}`),
    create: (body: CreateShiftOperatorBody) => http.post("/api/v1/shift-operators", body),
    update: (id: string, body: UpdateShiftOperatorBody) => http.patch(`/api/v1/shift-operators/${id}`, body),
    changePin: (id: string, pin: string) => http.post(`/api/v1/shift-operators/${id}/pin`, { pin }),
    archive: (id: string) => http.delete(`/api/v1/shift-operators/${id}`),
  };
}

export type ShiftOperatorsGroup = ReturnType<typeof createShiftOperatorsGroup>;
