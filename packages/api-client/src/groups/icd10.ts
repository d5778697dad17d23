import type { HttpMethods } from "../client";
import { givenQuery } from "../query";

/** One entry of the ICD-10 classification. */
export interface Icd10Entry {
  code: string;
  name_uz: string;
  name_ru: string;
  name_en: string;
  /** The chapter's roman number, e.g. "IV". */
  category: string;
}

/** The server caps `limit` at this. */
export const ICD10_SEARCH_MAX_LIMIT = 50;

export function createIcd10Group(http: HttpMethods) {
  return {
    /**
     * Best matches first: the exact code, then codes beginning with the query, then entries whose
     * title (Uzbek, Russian or English; Latin or Cyrillic; any case) holds every word of it.
     */
    search: (q: string, limit = 20) => http.get<Icd10Entry[]>(`/api/v1/icd10/search${givenQuery({ q, limit })}`),
  };
}

export type Icd10Group = ReturnType<typeof createIcd10Group>;
