import { cn } from "@tulpor/ui-web";
import {
  ArrowDown, ArrowRightLeft, ArrowUp, File, FileText, LogIn, LogOut, Receipt, ShieldCheck, Stethoscope, User, Wallet, type LucideIcon,
} from "lucide-react";
import { useTranslation } from "react-i18next";
import type { IconKey, SourcePresentation } from "./source-meta";

const ICONS: Readonly<Record<IconKey, LucideIcon>> = {
  wallet: Wallet,
  receipt: Receipt,
  stethoscope: Stethoscope,
  user: User,
  "arrow-down": ArrowDown,
  "arrow-up": ArrowUp,
  "arrow-right-left": ArrowRightLeft,
  "shield-check": ShieldCheck,
  "log-out": LogOut,
  "log-in": LogIn,
  "file-text": FileText,
  document: File,
};

/** A source's label in its colours with its icon; a source the layout does not know is "Boshqa". */
export function SourcePill({ meta }: { meta: SourcePresentation }) {
  const { t } = useTranslation();
  const Icon = ICONS[meta.icon];
  return (
    <span className={cn("inline-flex items-center gap-1 whitespace-nowrap rounded-full border px-2 py-0.5 text-xs font-medium", meta.toneClass)}>
      <Icon className="h-3 w-3" aria-hidden />
      {meta.label ?? t("journal.otherSource", "Boshqa")}
    </span>
  );
}
