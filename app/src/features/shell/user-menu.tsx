import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { Button } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { errorText } from "../../lib/error-text";
import { useAuth } from "../../providers/auth-context";

/** The header's user menu: who is signed in, and "Chiqish". */
export function UserMenu() {
  const { t } = useTranslation();
  const { user, signOut } = useAuth();
  const navigate = useNavigate();
  const email = user?.email ?? "";
  const initials = email ? email.slice(0, 2).toUpperCase() : "U";

  const onSignOut = async () => {
    try {
      await signOut();
    } catch (error) {
      toast.error(errorText(error));
    }
    void navigate("/login", { replace: true });
  };

  return (
    <DropdownMenu.Root>
      <DropdownMenu.Trigger asChild>
        <Button variant="outline" size="icon" className="rounded-full text-xs" aria-label={email || t("auth.user", "Foydalanuvchi")}>
          {initials}
        </Button>
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content
          align="end"
          sideOffset={6}
          className="z-50 min-w-48 rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-md"
        >
          <DropdownMenu.Label className="px-2 py-1.5 text-sm text-muted-foreground">
            {email || t("auth.user", "Foydalanuvchi")}
          </DropdownMenu.Label>
          <DropdownMenu.Separator className="my-1 h-px bg-border" />
          <DropdownMenu.Item
            className="cursor-pointer rounded-sm px-2 py-1.5 text-sm outline-none data-[highlighted]:bg-muted"
            onSelect={() => void onSignOut()}
          >
            {t("action.signOut", "Chiqish")}
          </DropdownMenu.Item>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
