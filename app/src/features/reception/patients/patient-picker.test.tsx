import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { toast } from "sonner";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { PatientPicker } from "./patient-picker";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
const api = vi.hoisted(() => ({ patients: { list: vi.fn() } }));
vi.mock("../../../lib/api", () => ({ api }));

function wrap(node: ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(<QueryClientProvider client={client}>{node}</QueryClientProvider>);
}

function renderSearch(placeholder?: string) {
  const onChange = vi.fn<(id: string | null, fullName: string) => void>();
  wrap(<PatientPicker value={null} label="" onChange={onChange} {...(placeholder === undefined ? {} : { placeholder })} />);
  return { onChange, field: screen.getByRole<HTMLInputElement>("searchbox") };
}

const patients = [
  { id: "p1", full_name: "Karimova Aziza", last_name: "Karimova", phone: "+998901234567", dob: null },
  { id: "p2", full_name: "Karimov Bobur", last_name: "Karimov", phone: null, dob: null },
];

beforeEach(() => {
  api.patients.list.mockReset();
  vi.mocked(toast.error).mockClear();
});

describe("PatientPicker while no patient is chosen", () => {
  it.each([
    { placeholder: undefined, shown: "Mijozni qidiring (ism yoki telefon)" },
    { placeholder: "Bemorni qidiring", shown: "Bemorni qidiring" },
  ])("shows the placeholder $shown", ({ placeholder, shown }) => {
    const { field } = renderSearch(placeholder);
    expect(field.placeholder).toBe(shown);
  });

  it.each(["", "k", " k "])("asks nothing and lists nothing for %j", async (text) => {
    const { field } = renderSearch();
    fireEvent.change(field, { target: { value: text } });
    await act(() => Promise.resolve());
    expect(api.patients.list).not.toHaveBeenCalled();
    expect(screen.queryByText("Qidirilmoqda…")).toBeNull();
    expect(screen.queryByText("Topilmadi")).toBeNull();
  });

  it("shows “Qidirilmoqda…” while the search runs", () => {
    api.patients.list.mockReturnValue(new Promise(() => undefined));
    const { field } = renderSearch();
    fireEvent.change(field, { target: { value: "ka" } });
    expect(screen.getByText("Qidirilmoqda…")).toBeDefined();
    expect(api.patients.list).toHaveBeenCalledWith({ q: "ka", page: 1, pageSize: 20 });
  });

  it("says nothing was found", async () => {
    api.patients.list.mockResolvedValue({ items: [], total: 0 });
    const { field } = renderSearch();
    fireEvent.change(field, { target: { value: "zz" } });
    expect(await screen.findByText("Topilmadi")).toBeDefined();
    expect(screen.getByText("Boshqa ism/raqam kiriting")).toBeDefined();
  });

  it("lists the found patients and reports the chosen one, emptying the search", async () => {
    api.patients.list.mockResolvedValue({ items: patients, total: 2 });
    const { onChange, field } = renderSearch();
    fireEvent.change(field, { target: { value: " kar " } });
    const row = await screen.findByRole("button", { name: /Karimov Bobur/ });
    expect(api.patients.list).toHaveBeenCalledWith({ q: "kar", page: 1, pageSize: 20 });
    expect(screen.getByRole("button", { name: /Karimova Aziza/ }).textContent).toBe("Karimova Aziza+998901234567");
    // A phone withheld from the member (null) leaves the place empty.
    expect(row.textContent).toBe("Karimov Bobur");

    fireEvent.click(row);
    expect(onChange).toHaveBeenCalledExactlyOnceWith("p2", "Karimov Bobur");
    expect(field.value).toBe("");
    expect(screen.queryByRole("button", { name: /Karimova Aziza/ })).toBeNull();
  });

  it("keeps one result per search text under the patients family of the cache", () => {
    api.patients.list.mockReturnValue(new Promise(() => undefined));
    const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
    client.setQueryData(["patients", "search", "kar"], { items: patients, total: 2 });
    render(
      <QueryClientProvider client={client}>
        <PatientPicker value={null} label="" onChange={vi.fn()} />
      </QueryClientProvider>,
    );
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "kar" } });
    expect(screen.getByRole("button", { name: /Karimova Aziza/ })).toBeDefined();
    expect(api.patients.list).not.toHaveBeenCalled();
  });

  it("shows the message of a failed search", async () => {
    api.patients.list.mockRejectedValue(new Error("Ruxsat yo‘q"));
    const { field } = renderSearch();
    fireEvent.change(field, { target: { value: "ka" } });
    await vi.waitFor(() => expect(toast.error).toHaveBeenCalledWith("Ruxsat yo‘q"));
  });
});

describe("PatientPicker with a chosen patient", () => {
  it.each([
    { label: "Karimova Aziza", shown: "Karimova Aziza" },
    { label: "", shown: "Mijoz tanlangan" },
  ])("shows $shown and clears to (null, “”)", ({ label, shown }) => {
    const onChange = vi.fn();
    wrap(<PatientPicker value="p1" label={label} onChange={onChange} />);
    expect(screen.getByText(shown)).toBeDefined();
    expect(screen.queryByRole("searchbox")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "O'zgartirish" }));
    expect(onChange).toHaveBeenCalledExactlyOnceWith(null, "");
  });
});
