import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { TulporApiError, type CatalogBody, type CatalogListParams, type CatalogRow } from "@tulpor/api-client";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { toast } from "sonner";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { CatalogClient } from "./catalog-client";
import { CatalogEditor } from "./catalog-editor";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));

/** An in-memory catalog that records what the editor sends. */
function fakeCatalog(initial: CatalogRow[], failures: { save?: Error; list?: Error } = {}) {
  const rows = [...initial];
  const listed: CatalogListParams[] = [];
  const sent: Array<{ op: string; id?: string; body?: CatalogBody; version?: number }> = [];
  const client: CatalogClient = {
    list: ((_entity: string, params: CatalogListParams = {}) => {
      listed.push(params);
      if (failures.list) return Promise.reject(failures.list);
      const items = rows.filter((r) => params.includeArchived === true || r.is_archived !== true);
      return Promise.resolve({ items, total: items.length });
    }) as CatalogClient["list"],
    create: ((_entity: string, body: CatalogBody) => {
      sent.push({ op: "create", body });
      if (failures.save) return Promise.reject(failures.save);
      const row = { ...body, id: `new-${String(rows.length)}`, version: 1, is_archived: false };
      rows.push(row);
      return Promise.resolve(row);
    }) as CatalogClient["create"],
    update: ((_entity: string, id: string, body: CatalogBody, version?: number) => {
      sent.push({ op: "update", id, body, version });
      if (failures.save) return Promise.reject(failures.save);
      const index = rows.findIndex((r) => r.id === id);
      const row = { ...rows[index], ...body, id, version: (version ?? 1) + 1 };
      rows[index] = row;
      return Promise.resolve(row);
    }) as CatalogClient["update"],
    archive: (_entity, id) => {
      sent.push({ op: "archive", id });
      const row = rows.find((r) => r.id === id);
      if (row) row.is_archived = true;
      return Promise.resolve();
    },
    restore: (_entity, id) => {
      sent.push({ op: "restore", id });
      const row = rows.find((r) => r.id === id);
      if (row) row.is_archived = false;
      return Promise.resolve();
    },
  };
  return { client, listed, sent };
}

function renderEditor(entity: string, client: CatalogClient) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={queryClient}>
      <CatalogEditor entity={entity} client={client} />
    </QueryClientProvider>,
  );
}

const SERVICES: CatalogRow[] = [
  { id: "s-1", version: 3, is_archived: false, name_i18n: { "uz-Latn": "UZI qorin" }, price_uzs: 150000 },
  { id: "s-2", version: 1, is_archived: false, name_i18n: { "uz-Latn": "Rentgen" }, price_uzs: 0 },
  { id: "s-3", version: 2, is_archived: true, name_i18n: { "uz-Latn": "Eski EKG" }, price_uzs: 1000 },
];

const rowOf = (name: string) => {
  const cell = screen.getByText(name);
  const row = cell.closest("tr");
  if (!row) throw new Error(`no row for ${name}`);
  return within(row);
};

const panel = () => within(screen.getByRole("dialog"));

beforeEach(() => {
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.success).mockClear();
});

describe("catalog list", () => {
  it("shows the rows with their extra column and version, and counts what was received", async () => {
    const { client, listed } = fakeCatalog(SERVICES);
    renderEditor("services", client);
    expect(await screen.findByText("UZI qorin")).toBeDefined();
    expect(screen.getByRole("heading", { name: "Xizmatlar" })).toBeDefined();
    expect(screen.getByTestId("catalog-total").textContent).toBe("Jami: 2 yozuv");
    expect(rowOf("UZI qorin").getByText("150 000 so‘m")).toBeDefined();
    expect(rowOf("UZI qorin").getByText("v3")).toBeDefined();
    expect(screen.queryByText("Eski EKG")).toBeNull();
    expect(listed[0]).toEqual({ page: 1, pageSize: 200, q: "", includeArchived: false });
  });

  it("asks the server for archived rows when ticked, and marks them with a restore action", async () => {
    const { client, listed, sent } = fakeCatalog(SERVICES);
    renderEditor("services", client);
    await screen.findByText("UZI qorin");
    fireEvent.click(screen.getByRole("checkbox", { name: "Arxivlanganlarni ko‘rsatish" }));
    expect(await screen.findByText("Eski EKG")).toBeDefined();
    expect(listed.at(-1)?.includeArchived).toBe(true);
    const archived = rowOf("Eski EKG");
    expect(archived.getByText("Arxivlangan")).toBeDefined();
    expect(archived.queryByRole("button", { name: "Tahrir" })).toBeNull();
    fireEvent.click(archived.getByRole("button", { name: "Tiklash" }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Tiklandi"));
    expect(sent).toEqual([{ op: "restore", id: "s-3" }]);
  });

  it("finds UZI qorin for the search uzi, whatever the letter case", async () => {
    const { client, listed } = fakeCatalog(SERVICES);
    renderEditor("services", client);
    await screen.findByText("Rentgen");
    fireEvent.change(screen.getByPlaceholderText("Qidirish…"), { target: { value: "uzi" } });
    await waitFor(() => expect(screen.queryByText("Rentgen")).toBeNull());
    expect(screen.getByText("UZI qorin")).toBeDefined();
    expect(listed.at(-1)?.q).toBe("uzi");
  });

  it("shows a failed list in the body and the header", async () => {
    const { client } = fakeCatalog([], { list: new TulporApiError("Ruxsat yo‘q", 403, "FORBIDDEN") });
    renderEditor("services", client);
    expect(await screen.findByText("Yuklashda xatolik: Ruxsat yo‘q")).toBeDefined();
    expect(screen.getByTestId("catalog-total").textContent).toBe("Jami: 0 yozuv • Yuklashda xatolik");
  });

  it("shows the empty state when nothing is there", async () => {
    const { client } = fakeCatalog([]);
    renderEditor("rooms", client);
    expect(await screen.findByText("Bo‘sh")).toBeDefined();
    expect(screen.getByText("Birinchi yozuvni qo‘shing")).toBeDefined();
  });

  it("asks before archiving, with the name in double quotation marks", async () => {
    const { client, sent } = fakeCatalog(SERVICES);
    renderEditor("services", client);
    await screen.findByText("Rentgen");
    fireEvent.click(rowOf("Rentgen").getByRole("button", { name: "Arxiv" }));
    const dialog = within(screen.getByRole("alertdialog"));
    expect(dialog.getByText('"Rentgen" arxivlansinmi?')).toBeDefined();
    fireEvent.click(dialog.getByRole("button", { name: "Bekor qilish" }));
    expect(sent).toEqual([]);

    fireEvent.click(rowOf("Rentgen").getByRole("button", { name: "Arxiv" }));
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Arxiv" }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Arxivlandi"));
    expect(sent).toEqual([{ op: "archive", id: "s-2" }]);
    await waitFor(() => expect(screen.queryByText("Rentgen")).toBeNull());
  });
});

describe("catalog form", () => {
  it("refuses a service named only in Russian and sends nothing", async () => {
    const { client, sent } = fakeCatalog([]);
    renderEditor("services", client);
    await screen.findByText("Bo‘sh");
    fireEvent.click(screen.getByRole("button", { name: "Qo‘shish" }));
    expect(screen.getByText("Yangi yozuv — Xizmatlar")).toBeDefined();
    fireEvent.change(panel().getByPlaceholderText("Русский"), { target: { value: "УЗИ" } });
    fireEvent.change(panel().getByRole("spinbutton", { name: "Narxi (UZS)" }), { target: { value: "0" } });
    fireEvent.click(panel().getByRole("button", { name: "Saqlash" }));
    expect(panel().getByText("O‘zbekcha (lotin) majburiy")).toBeDefined();
    expect(toast.error).toHaveBeenCalledWith("Majburiy maydonlar to‘ldirilmagan");
    expect(sent).toEqual([]);
  });

  it("sends a new service with the defaults and price 0, closes and reloads", async () => {
    const { client, sent } = fakeCatalog([]);
    renderEditor("services", client);
    await screen.findByText("Bo‘sh");
    fireEvent.click(screen.getByRole("button", { name: "Qo‘shish" }));
    fireEvent.change(panel().getByPlaceholderText("O‘zbekcha (lotin) *"), { target: { value: "EKG" } });
    fireEvent.change(panel().getByRole("spinbutton", { name: "Narxi (UZS)" }), { target: { value: "0" } });
    fireEvent.click(panel().getByRole("button", { name: "Saqlash" }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Muvaffaqiyatli saqlandi"));
    expect(sent).toEqual([
      {
        op: "create",
        body: { name_i18n: { "uz-Latn": "EKG", ru: "", en: "" }, price_uzs: 0, duration_min: 30, doctor_required: true },
      },
    ]);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(await screen.findByText("EKG")).toBeDefined();
  });

  it("sends an edit with the row's version and leaves out an emptied number", async () => {
    const { client, sent } = fakeCatalog([{ id: "r-1", version: 3, number: "101", floor: 1, capacity: 2 }]);
    renderEditor("rooms", client);
    await screen.findByText("101");
    fireEvent.click(rowOf("101").getByRole("button", { name: "Tahrir" }));
    expect(screen.getByText("Tahrirlash — Xonalar")).toBeDefined();
    fireEvent.change(panel().getByLabelText("Sig‘im"), { target: { value: "" } });
    fireEvent.click(panel().getByRole("button", { name: "Saqlash" }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Yangilandi"));
    expect(sent).toEqual([{ op: "update", id: "r-1", version: 3, body: { number: "101", floor: 1 } }]);
    expect(await screen.findByText("v4")).toBeDefined();
  });

  it("keeps the panel open with the server's message when the save fails", async () => {
    const stale = new TulporApiError("Yozuv boshqa foydalanuvchi tomonidan o‘zgartirilgan", 409, "VERSION_CONFLICT");
    const { client } = fakeCatalog([{ id: "x-1", version: 2, name: "Rentgen" }], { save: stale });
    renderEditor("unknown-thing", client);
    await screen.findByText("Rentgen");
    fireEvent.click(rowOf("Rentgen").getByRole("button", { name: "Tahrir" }));
    fireEvent.click(panel().getByRole("button", { name: "Saqlash" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(stale.message));
    expect(panel().getByRole("alert").textContent).toBe(stale.message);
    expect(panel().getByRole<HTMLInputElement>("textbox", { name: "Nomi" }).value).toBe("Rentgen");
  });

  it("gives an entity without a configuration the title Katalog and a single Nomi field", async () => {
    const { client } = fakeCatalog([]);
    renderEditor("unknown-thing", client);
    expect(screen.getByRole("heading", { name: "Katalog" })).toBeDefined();
    await screen.findByText("Bo‘sh");
    fireEvent.click(screen.getByRole("button", { name: "Qo‘shish" }));
    const form = within(screen.getByTestId("catalog-form"));
    expect(form.getAllByRole("textbox")).toHaveLength(1);
    expect(form.getByRole("textbox", { name: "Nomi" })).toBeDefined();
  });
});
