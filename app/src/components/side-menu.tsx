import { cn } from "@tulpor/ui-web";
import { NavLink } from "react-router";
import { useNavGroups } from "../hooks/use-nav-groups";

/** The side menu: the user's page groups; the current page is marked with a bar at its left. */
export function SideMenu({ onNavigate }: { onNavigate?: () => void }) {
  const groups = useNavGroups();
  return (
    <nav className="flex flex-col gap-4 p-3" aria-label="Menu">
      {groups.map((group) => (
        <div key={group.key}>
          <p className="px-3 pb-1 text-xs font-medium uppercase tracking-wide text-muted-foreground">{group.title}</p>
          <ul className="flex flex-col gap-0.5">
            {group.items.map((item) => (
              <li key={item.to}>
                <NavLink
                  to={item.to}
                  onClick={onNavigate}
                  className={({ isActive }) =>
                    cn(
                      "block rounded-md border-l-4 px-3 py-2 text-sm",
                      isActive ? "border-primary bg-muted font-medium" : "border-transparent hover:bg-muted",
                    )
                  }
                >
                  {item.label}
                </NavLink>
              </li>
            ))}
          </ul>
        </div>
      ))}
    </nav>
  );
}
