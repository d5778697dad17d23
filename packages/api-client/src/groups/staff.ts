import type { HttpMethods } from "../client";

export interface StaffAccount {
  id: string;
  email: string | null;
  full_name: string | null;
  phone: string | null;
  role: string;
  is_active: boolean;
  last_sign_in_at: string | null;
  custom_role_id: string | null;
  permissions_override: Record<string, boolean> | null;
  custom_role: { id: string; name: string; permissions: Record<string, boolean> } | null;
  effective_permissions: Record<string, boolean>;
}

export function createStaffGroup(http: HttpMethods) {
  return {
    list: () => http.get<StaffAccount[]>("/api/v1/staff"),
  };
}

export type StaffGroup = ReturnType<typeof createStaffGroup>;
