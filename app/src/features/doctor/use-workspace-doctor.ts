import { useQuery } from "@tanstack/react-query";
import type { Doctor } from "@tulpor/api-client";
import { useState } from "react";
import { api } from "../../lib/api";
import { useAuth } from "../../providers/auth-context";
import { DOCTOR_KEYS } from "./doctor-keys";

/** The doctor whose queue, notes and income the workspace shows. */
export interface WorkspaceDoctor {
  id: string;
  full_name: string;
  phone: string | null;
}

export interface WorkspaceDoctorState {
  /** True for a member who may open another doctor's workspace (a chief doctor, an administrator). */
  mayPick: boolean;
  /** The doctor the page is bound to; null while a member who may pick has not chosen. */
  doctor: WorkspaceDoctor | null;
  /** The id sent with reads that may name another doctor; null means "the signed-in doctor". */
  requestedId: string | null;
  doctors: Doctor[];
  doctorsPending: boolean;
  doctorsError: Error | null;
  choose: (doctor: Doctor) => void;
  /** Back to the picker (only for a member who may pick). */
  change: () => void;
}

const asWorkspaceDoctor = (doctor: Doctor): WorkspaceDoctor => ({ id: doctor.id, full_name: doctor.full_name, phone: doctor.phone ?? null });

/**
 * Binds the workspace to a doctor. A doctor works in their own workspace: the server answers for
 * the signed-in account and refuses another doctor's. A member who holds the permission to see
 * any doctor's workspace picks the doctor first; the choice lives only while the page is open.
 */
export function useWorkspaceDoctor(): WorkspaceDoctorState {
  const { user, can } = useAuth();
  const mayPick = can("doctor_view.any_doctor");
  const [chosen, setChosen] = useState<WorkspaceDoctor | null>(null);
  const doctors = useQuery({ queryKey: DOCTOR_KEYS.doctors, queryFn: () => api.doctors.list() });
  const list = doctors.data ?? [];

  let doctor: WorkspaceDoctor | null;
  if (mayPick) doctor = chosen;
  else if (!user) doctor = null;
  else {
    const listed = list.find((entry) => entry.id === user.id);
    const metadataName = (user.user_metadata as { full_name?: unknown } | undefined)?.full_name;
    doctor = listed
      ? asWorkspaceDoctor(listed)
      : { id: user.id, full_name: typeof metadataName === "string" && metadataName !== "" ? metadataName : (user.email ?? ""), phone: null };
  }

  return {
    mayPick,
    doctor,
    requestedId: mayPick ? (chosen?.id ?? null) : null,
    doctors: list,
    doctorsPending: doctors.isPending,
    doctorsError: doctors.error,
    choose: (picked) => setChosen(asWorkspaceDoctor(picked)),
    change: () => setChosen(null),
  };
}
