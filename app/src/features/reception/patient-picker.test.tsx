import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { DeskPatient } from "./desk-patient";
import { PatientPicker } from "./patient-picker";

vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));
const api = vi.hoisted(() => ({ patients: { list: vi.fn() } }));
vi.mock("../../lib/api", () => ({ api }));

function Desk() {
  const [patient, setPatient] = useState<DeskPatient | null>(null);
  return <PatientPicker patient={patient} onSelect={setPatient} onNewPatient={vi.fn()} />;
}

function renderDesk() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <Desk />
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  api.patients.list.mockReset();
});

describe("the desk's patient search for a member without the protected-data right", () => {
  // The server withholds the phone (and the address) as null, or leaves the field out.
  it.each([
    { name: "withheld as null", row: { id: "p1", full_name: "Karimov Bobur", last_name: "Karimov", phone: null, dob: null }, listed: "—", chosen: "—" },
    { name: "left out", row: { id: "p2", full_name: "Karimov Bobur", last_name: null }, listed: "—", chosen: "—" },
    { name: "given", row: { id: "p3", full_name: "Karimov Bobur", last_name: "Karimov", phone: "+998901234567", dob: "1990-04-02" }, listed: "+998901234567", chosen: "+998901234567 · 1990-04-02" },
  ])("a phone $name reads as $listed in the list and $chosen once chosen", async ({ row, listed, chosen }) => {
    api.patients.list.mockResolvedValue({ items: [row], total: 1 });
    const view = renderDesk();
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "kar" } });
    const found = await screen.findByRole("button", { name: /Karimov Bobur/ });
    expect(found.textContent).toBe(`KKarimov Bobur${listed}`);

    fireEvent.click(found);
    const selected = await screen.findByTestId("selected-patient");
    expect(selected.textContent).toContain(`Karimov Bobur${chosen}`);
    expect(view.container.textContent).not.toMatch(/null|undefined/);
  });
});
