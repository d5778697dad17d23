import { useEffect, useRef, type ReactNode } from "react";
import { Navigate, useNavigate } from "react-router";
import { useAuth } from "../providers/auth-context";
import { roleHomePath } from "./role-home-path";

export { roleHomePath } from "./role-home-path";

/** At "/": sends each role to its home page. */
export function RoleHome() {
  const { loading, role } = useAuth();
  if (loading) return null;
  return <Navigate to={roleHomePath(role)} replace />;
}

/**
 * Shows the page only to holders of `permission`; others go to their role's home. When that home
 * is this very page, the one redirect is issued and then nothing is shown — never a loop.
 */
export function RequirePermission({ permission, children }: { permission: string; children: ReactNode }) {
  const { loading, role, can } = useAuth();
  const navigate = useNavigate();
  const redirected = useRef(false);
  const allowed = !loading && can(permission);

  useEffect(() => {
    if (loading || allowed || redirected.current) return;
    redirected.current = true;
    void navigate(roleHomePath(role), { replace: true });
  }, [loading, allowed, role, navigate]);

  if (!allowed) return null;
  return children;
}
