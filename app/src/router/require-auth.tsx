import type { ReactNode } from "react";
import { Navigate, useLocation } from "react-router";
import { useAuth } from "../providers/auth-context";
import { FullScreenLoading } from "../components/full-screen-loading";

/** Session and clinic guard of every page inside the shell. */
export function RequireAuth({ children }: { children: ReactNode }) {
  const { loading, session, clinicId } = useAuth();
  const { pathname } = useLocation();

  if (loading) return <FullScreenLoading />;
  if (!session) return <Navigate to="/login" replace />;
  if (!clinicId && pathname !== "/onboarding") return <Navigate to="/onboarding" replace />;
  return children;
}
