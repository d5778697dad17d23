import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { isLocale, LOCALE_NAMES, LOCALES } from "@tulpor/i18n";
import { Button } from "@tulpor/ui-web";
import { Check, Languages } from "lucide-react";
import { useTranslation } from "react-i18next";

/**
 * The header's language switch: every language the interface offers, each named in itself.
 * It changes the running page's language (the menu, the pages and the server's messages follow);
 * printed receipts keep the clinic's receipt language.
 */
export function LanguageMenu() {
  const { t, i18n } = useTranslation();
  const current = i18n.language;
  return (
    <DropdownMenu.Root>
      <DropdownMenu.Trigger asChild>
        <Button variant="ghost" size="sm" className="gap-1.5" aria-label={t("app.language", "Til")}>
          <Languages aria-hidden="true" className="h-4 w-4" />
          <span className="hidden sm:inline">{isLocale(current) ? LOCALE_NAMES[current] : current}</span>
        </Button>
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content
          align="end"
          sideOffset={6}
          className="z-50 min-w-40 rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-md"
        >
          <DropdownMenu.RadioGroup value={current} onValueChange={(code) => void i18n.changeLanguage(code)}>
            {LOCALES.map((code) => (
              <DropdownMenu.RadioItem
                key={code}
                value={code}
                lang={code}
                className="flex cursor-pointer items-center gap-2 rounded-sm px-2 py-1.5 text-sm outline-none data-[highlighted]:bg-muted"
              >
                <span className="flex h-4 w-4 items-center justify-center">
                  <DropdownMenu.ItemIndicator>
                    <Check aria-hidden="true" className="h-4 w-4" />
                  </DropdownMenu.ItemIndicator>
                </span>
                {LOCALE_NAMES[code]}
              </DropdownMenu.RadioItem>
            ))}
          </DropdownMenu.RadioGroup>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
