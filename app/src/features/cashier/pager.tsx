import { Button } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";

export const PAGE_SIZE = 25;

/** One page of a list and the page switch; the page is kept within the list after it shrinks. */
export function usePage<T>(rows: readonly T[], size = PAGE_SIZE) {
  const [page, setPage] = useState(0);
  const pages = Math.max(1, Math.ceil(rows.length / size));
  const current = Math.min(page, pages - 1);
  return { rows: rows.slice(current * size, (current + 1) * size), page: current, pages, setPage };
}

export function Pager({ page, pages, setPage }: { page: number; pages: number; setPage: (page: number) => void }) {
  const { t } = useTranslation();
  if (pages <= 1) return null;
  return (
    <div className="flex items-center justify-end gap-2 text-sm" data-testid="pager">
      <Button size="sm" variant="outline" disabled={page === 0} onClick={() => setPage(page - 1)}>
        {t("cashier.page.pager.previous", "Oldingi")}
      </Button>
      <span className="tabular-nums text-muted-foreground">
        {t("cashier.page.pager.of", "{{page}} / {{pages}}", { page: page + 1, pages })}
      </span>
      <Button size="sm" variant="outline" disabled={page >= pages - 1} onClick={() => setPage(page + 1)}>
        {t("cashier.page.pager.next", "Keyingi")}
      </Button>
    </div>
  );
}
