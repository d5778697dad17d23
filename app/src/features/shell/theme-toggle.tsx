import { Button } from "@tulpor/ui-web";
import { Moon, Sun } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useTheme } from "../../providers/theme-context";

/** The compact colour-theme switch: flips between the light and the dark theme. */
export function ThemeToggle() {
  const { t } = useTranslation();
  const theme = useTheme();
  const applied = theme.applied;
  const dark = applied === "dark";
  return (
    <Button
      variant="ghost"
      size="icon"
      aria-label={dark ? t("app.themeLight", "Yorug‘ mavzu") : t("app.themeDark", "Qorong‘i mavzu")}
      onClick={() => theme.setTheme(dark ? "light" : "dark")}
    >
      {dark ? <Sun aria-hidden="true" className="h-4 w-4" /> : <Moon aria-hidden="true" className="h-4 w-4" />}
    </Button>
  );
}
