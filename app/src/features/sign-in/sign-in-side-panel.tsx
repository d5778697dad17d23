import { Activity, ShieldCheck, Users } from "lucide-react";
import { useTranslation } from "react-i18next";

/** The presentation panel beside the sign-in card on wide screens. */
export function SignInSidePanel() {
  const { t } = useTranslation();
  const points = [
    { icon: Users, text: t("auth.panel.pointDesk", "Qabulxona, navbat va kassa — bitta oynada") },
    { icon: Activity, text: t("auth.panel.pointClinical", "Shifokor, laboratoriya va diagnostika bir-biri bilan bog‘langan") },
    { icon: ShieldCheck, text: t("auth.panel.pointAudit", "Har bir amal o‘zgartirib bo‘lmaydigan audit zanjirida") },
  ];
  return (
    <aside className="hidden flex-col justify-between bg-primary p-12 text-primary-foreground lg:flex lg:w-[44%]">
      <div className="flex items-center gap-2 text-lg font-semibold">
        <img src="/logo.svg" alt="" className="h-8 w-8 rounded bg-white/90 p-1" />
        {t("app.name", "Tulpor")}
      </div>
      <div>
        <h2 className="text-3xl font-semibold leading-tight">{t("auth.panel.title", "Klinikangiz bir ekranda")}</h2>
        <p className="mt-3 max-w-md text-sm opacity-90">
          {t("auth.panel.subtitle", "Bemor qabuldan to to‘lovgacha — tez, aniq va xavfsiz.")}
        </p>
        <ul className="mt-8 flex flex-col gap-4">
          {points.map((point) => (
            <li key={point.text} className="flex items-start gap-3 text-sm">
              <point.icon aria-hidden="true" className="mt-0.5 h-5 w-5 shrink-0" />
              {point.text}
            </li>
          ))}
        </ul>
      </div>
      <p className="text-xs opacity-75">© {new Date().getFullYear()} Tulpor Care</p>
    </aside>
  );
}
