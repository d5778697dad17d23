import type { BookableService } from "@tulpor/api-client";
import { cn, FIELD_CLASS } from "@tulpor/ui-web";
import { Flame, Search, Stethoscope } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { pickName } from "./cart";
import { currency } from "./money-text";
import { countServiceUse, readServiceUsage, SERVICE_SORTS, visibleServices, type ServiceSort, type ServiceUsage } from "./service-usage";

export interface ServicePickerProps {
  services: readonly BookableService[];
  onAdd: (service: BookableService) => void;
}

/** Searchable, sortable service tiles; choosing one counts its use on this computer and adds it to the cart. */
export function ServicePicker({ services, onAdd }: ServicePickerProps) {
  const { t } = useTranslation();
  const [search, setSearch] = useState("");
  const [sort, setSort] = useState<ServiceSort>("popular");
  const [usage, setUsage] = useState<ServiceUsage>(readServiceUsage);
  const tiles = useMemo(() => visibleServices(services, search, sort, usage), [services, search, sort, usage]);

  if (services.length === 0) {
    return <p className="text-sm text-muted-foreground">{t("reception.desk.noServices", "Xizmatlar sozlamalardan qo‘shilmagan.")}</p>;
  }

  const choose = (service: BookableService) => {
    setUsage(countServiceUse(service.id));
    onAdd(service);
  };

  return (
    <div className="flex flex-col gap-3">
      <label className="relative">
        <Search className="pointer-events-none absolute left-3 top-1/2 h-4 w-4 -translate-y-1/2 text-muted-foreground" aria-hidden />
        <input
          className={`${FIELD_CLASS} pl-9`}
          type="search"
          value={search}
          placeholder={t("reception.desk.serviceSearch", "Xizmat nomini yozing...")}
          aria-label={t("reception.desk.serviceSearch", "Xizmat nomini yozing...")}
          onChange={(event) => setSearch(event.target.value)}
        />
      </label>
      <div className="flex flex-wrap gap-1.5" role="group" aria-label={t("reception.desk.sort", "Saralash")}>
        {SERVICE_SORTS.map((option) => (
          <button
            key={option.mode}
            type="button"
            aria-pressed={sort === option.mode}
            className={cn(
              "rounded-full border px-3 py-1 text-xs font-medium",
              sort === option.mode ? "border-primary bg-primary text-primary-foreground" : "border-border hover:bg-muted",
            )}
            onClick={() => setSort(option.mode)}
          >
            {option.mode === "popular" && <Flame className="-ml-0.5 mr-1 inline h-3.5 w-3.5 align-[-2px]" aria-hidden />}
            {t(option.labelKey, option.label)}
          </button>
        ))}
      </div>
      <div className="grid grid-cols-2 gap-2 sm:grid-cols-3" data-testid="service-tiles">
        {tiles.map((service) => {
          const used = usage[service.id] ?? 0;
          return (
            <button
              key={service.id}
              type="button"
              className="relative flex min-h-20 flex-col justify-between gap-1 rounded-lg border border-border p-2.5 text-left text-sm hover:border-primary hover:bg-muted"
              onClick={() => choose(service)}
            >
              <span className="line-clamp-2 font-medium">{pickName(service)}</span>
              <span className="flex items-center justify-between gap-1 text-xs text-muted-foreground">
                <span>{currency(service.price_uzs)}</span>
                {service.doctor_required && <Stethoscope className="h-3.5 w-3.5" aria-label={t("reception.desk.doctorRequired", "Shifokor kerak")} />}
              </span>
              {sort === "popular" && used > 0 && (
                <span className="absolute right-1.5 top-1.5 rounded-full bg-amber-100 px-1.5 text-[10px] font-semibold text-amber-800" data-testid="usage-badge">
                  {used}
                </span>
              )}
            </button>
          );
        })}
      </div>
    </div>
  );
}
