import type { HttpMethods } from "../client";
import { givenQuery } from "../query";
import type { I18nText } from "./i18n-text";

/** A service as the desks book it. */
export interface BookableService {
  id: string;
  name_i18n: I18nText;
  description_i18n?: I18nText | null;
  price_uzs: number;
  duration_min: number;
  doctor_required: boolean;
  category_id?: string | null;
  sort_order: number;
}

export interface ServicesListParams {
  category?: string | null;
  q?: string | null;
}

export interface ServicesGroup {
  list(params?: ServicesListParams): Promise<BookableService[]>;
}

export function createServicesGroup(http: HttpMethods): ServicesGroup {
  return {
    list: (params = {}) => http.get(`/api/v1/services${givenQuery({ category: params.category, q: params.q })}`),
  };
}
