import { useCallback, useState } from "react";

export const SIDEBAR_COLLAPSED_KEY = "tulpor.sidebar.collapsed";

function readCollapsed(): boolean {
  try {
    return localStorage.getItem(SIDEBAR_COLLAPSED_KEY) === "1";
  } catch {
    return false;
  }
}

/** The side menu's collapsed state, stored as "1" or "0" and restored at start. */
export function useSidebarCollapsed(): [boolean, () => void] {
  const [collapsed, setCollapsed] = useState(readCollapsed);
  const toggle = useCallback(() => {
    setCollapsed((current) => {
      const next = !current;
      try {
        localStorage.setItem(SIDEBAR_COLLAPSED_KEY, next ? "1" : "0");
      } catch {
        // The state still applies to this page.
      }
      return next;
    });
  }, []);
  return [collapsed, toggle];
}
