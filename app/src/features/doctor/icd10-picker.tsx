import { useQuery } from "@tanstack/react-query";
import { cn, FIELD_CLASS } from "@tulpor/ui-web";
import { Star } from "lucide-react";
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { DOCTOR_KEYS } from "./doctor-keys";
import { pickOf, type Icd10Pick } from "./icd10-lists";
import { useDebounced } from "./use-debounced";
import { useIcd10Lists } from "./use-icd10-lists";

/** Typing calm before a search, and the shortest query searched. */
export const ICD10_DEBOUNCE_MS = 250;
export const ICD10_MIN_QUERY = 2;
/** How many matches the picker asks for. */
export const ICD10_RESULTS = 15;

export const pickLabel = (pick: { code: string; name_uz: string }) => `${pick.code} — ${pick.name_uz}`;

function PickRow({ pick, favorite, onPick, onStar }: { pick: Icd10Pick; favorite: boolean; onPick: () => void; onStar: () => void }) {
  const { t } = useTranslation();
  return (
    <li className="flex items-start gap-1" data-testid="icd10-option" data-code={pick.code}>
      <button type="button" className="flex min-w-0 flex-1 flex-col rounded px-2 py-1 text-left hover:bg-muted" onMouseDown={(event) => event.preventDefault()} onClick={onPick}>
        <span className="text-sm">
          <span className="font-mono font-semibold">{pick.code}</span> {pick.name_uz}
        </span>
        <span className="truncate text-xs text-muted-foreground">{pick.name_ru}</span>
      </button>
      <button
        type="button"
        className="rounded p-1 hover:bg-muted"
        aria-label={favorite ? t("doctor.icd10.unfavorite", "Sevimlilardan olib tashlash") : t("doctor.icd10.favorite", "Sevimlilarga qo‘shish")}
        aria-pressed={favorite}
        onMouseDown={(event) => event.preventDefault()}
        onClick={onStar}
      >
        <Star className={cn("h-4 w-4", favorite ? "fill-amber-400 text-amber-500" : "text-muted-foreground")} aria-hidden />
      </button>
    </li>
  );
}

/**
 * The diagnosis field: searches the classification by code or by a word in Uzbek, Russian or
 * English once typing calms, and offers the favourite and recent codes while nothing is searched.
 */
export function Icd10Picker({ code, initialText, onPick }: { code: string | null; initialText: string; onPick: (pick: Icd10Pick) => void }) {
  const { t } = useTranslation();
  const listId = useId();
  const lists = useIcd10Lists();
  const [text, setText] = useState(initialText);
  const [open, setOpen] = useState(false);
  const query = useDebounced(text.trim(), ICD10_DEBOUNCE_MS);
  const searching = open && query.length >= ICD10_MIN_QUERY;
  const results = useQuery({
    queryKey: DOCTOR_KEYS.icd10(query),
    queryFn: () => api.icd10.search(query, ICD10_RESULTS),
    enabled: searching,
    staleTime: 5 * 60_000,
  });

  const pick = (entry: Icd10Pick) => {
    const chosen = pickOf(entry);
    onPick(chosen);
    lists.remember(chosen);
    setText(pickLabel(chosen));
    setOpen(false);
  };
  const row = (entry: Icd10Pick) => (
    <PickRow key={entry.code} pick={entry} favorite={lists.isFavorite(entry.code)} onPick={() => pick(entry)} onStar={() => lists.toggleFavorite(pickOf(entry))} />
  );

  let body: React.ReactNode;
  if (searching) {
    if (results.isError) body = <p className="px-2 py-1 text-sm text-red-600">{results.error.message}</p>;
    else if (results.data === undefined) body = <p className="px-2 py-1 text-sm text-muted-foreground">{t("doctor.icd10.searching", "Qidirilmoqda…")}</p>;
    else if (results.data.length === 0) body = <p className="px-2 py-1 text-sm text-muted-foreground">{t("doctor.icd10.none", "Topilmadi")}</p>;
    else body = <ul>{results.data.map((entry) => row(pickOf(entry)))}</ul>;
  } else if (lists.favorites.length === 0 && lists.recent.length === 0) {
    body = <p className="px-2 py-1 text-sm text-muted-foreground">{t("doctor.icd10.hint", "Qidirish uchun kasallik nomi yoki kodni kiriting")}</p>;
  } else {
    body = (
      <>
        {lists.favorites.length > 0 && (
          <>
            <p className="px-2 pt-1 text-xs font-semibold uppercase text-muted-foreground">{t("doctor.icd10.favorites", "Sevimli")}</p>
            <ul data-testid="icd10-favorites">{lists.favorites.map(row)}</ul>
          </>
        )}
        {lists.recent.length > 0 && (
          <>
            <p className="px-2 pt-1 text-xs font-semibold uppercase text-muted-foreground">{t("doctor.icd10.recent", "So‘nggi")}</p>
            <ul data-testid="icd10-recent">{lists.recent.map(row)}</ul>
          </>
        )}
      </>
    );
  }

  return (
    <div className="relative flex flex-col gap-1">
      <input
        className={FIELD_CLASS}
        role="combobox"
        aria-expanded={open}
        aria-controls={listId}
        aria-label={t("doctor.consultation.diagnosis", "Tashxis (ICD-10)")}
        placeholder={t("doctor.icd10.placeholder", "Kasallik nomi yoki kod (uz/ru/en)...")}
        maxLength={200}
        value={text}
        onChange={(event) => {
          setText(event.target.value);
          setOpen(true);
        }}
        onFocus={() => setOpen(true)}
        onBlur={() => setOpen(false)}
        onKeyDown={(event) => {
          if (event.key === "Escape") setOpen(false);
        }}
      />
      {open && (
        <div id={listId} className="absolute top-11 z-20 max-h-80 w-full overflow-y-auto rounded-md border border-border bg-card p-1 shadow-lg" data-testid="icd10-list">
          {body}
        </div>
      )}
      {code !== null && (
        <p className="text-xs text-muted-foreground" data-testid="icd10-chosen">
          {t("doctor.icd10.chosen", "Tanlangan kod: {{code}}", { code })}
        </p>
      )}
    </div>
  );
}
