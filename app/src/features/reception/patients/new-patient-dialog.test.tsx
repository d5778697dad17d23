import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { PatientRecord } from "@tulpor/api-client";
import { clinicToday, ReferralSourceEnum } from "@tulpor/schemas";
import { toast } from "sonner";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { NewPatientDialog } from "./new-patient-dialog";
import { REFERRAL_OPTIONS } from "../referrals/referral-options";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
const api = vi.hoisted(() => ({ patients: { create: vi.fn() } }));
vi.mock("../../../lib/api", () => ({ api }));

const created: PatientRecord = {
  id: "p9",
  full_name: "Karimova Aziza",
  last_name: "Karimova",
  first_name: "Aziza",
  phone: null,
  dob: null,
};

function renderDialog() {
  const onOpenChange = vi.fn<(open: boolean) => void>();
  const onCreated = vi.fn<(patient: PatientRecord) => void>();
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const invalidate = vi.spyOn(client, "invalidateQueries");
  render(
    <QueryClientProvider client={client}>
      <NewPatientDialog open onOpenChange={onOpenChange} onCreated={onCreated} />
    </QueryClientProvider>,
  );
  return { onOpenChange, onCreated, invalidate };
}

const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const save = () => screen.getByRole<HTMLButtonElement>("button", { name: "Saqlash" });
const chip = (label: string) => screen.getByRole("button", { name: label });
const NOTE = "Izoh (shifokor ismi yoki boshqa)";

beforeEach(() => {
  api.patients.create.mockReset();
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.success).mockClear();
});

describe("referral sources", () => {
  it("are the referral source values in their order", () => {
    expect(REFERRAL_OPTIONS.map((option) => option.value)).toEqual(ReferralSourceEnum.options);
  });
});

describe("NewPatientDialog", () => {
  it.each([
    { last: "", first: "", enabled: false },
    { last: "Karimova", first: "", enabled: false },
    { last: "", first: "Aziza", enabled: false },
    { last: "  ", first: " ", enabled: false },
    { last: "Karimova", first: "Aziza", enabled: true },
  ])("“Saqlash” with last name “$last” and first name “$first”: enabled $enabled", ({ last, first, enabled }) => {
    renderDialog();
    type("Familiya *", last);
    type("Ism *", first);
    expect(save().disabled).toBe(!enabled);
  });

  it.each([
    { field: "Familiya *", value: "a".repeat(101), message: "Ko'pi bilan 100 ta belgi bo'lishi mumkin" },
    { field: "Ism *", value: "Az\u0000iza", message: "Matnda ruxsat etilmagan boshqaruv belgisi bor" },
    { field: "Telefon", value: "9".repeat(33), message: "Ko'pi bilan 32 ta belgi bo'lishi mumkin" },
    { field: "Tug‘ilgan sana", value: "2999-01-01", message: `Sana 1900-01-01 dan ${clinicToday()} gacha bo‘lishi kerak` },
    { field: "Manzil", value: "x".repeat(301), message: "Ko'pi bilan 300 ta belgi bo'lishi mumkin" },
  ])("refuses $field as the server would, with its message", ({ field, value, message }) => {
    renderDialog();
    type("Familiya *", "Karimova");
    type("Ism *", "Aziza");
    expect(save().disabled).toBe(false);
    type(field, value);
    expect(screen.getByText(message)).toBeTruthy();
    expect(screen.getByLabelText(field).getAttribute("aria-invalid")).toBe("true");
    expect(save().disabled).toBe(true);
    fireEvent.click(save());
    expect(api.patients.create).not.toHaveBeenCalled();
  });

  it.each(
    REFERRAL_OPTIONS.map((option) => ({
      ...option,
      note: ["doctor", "other", "word_of_mouth"].includes(option.value),
    })),
  )("source $label asks for a note: $note", ({ label, note }) => {
    renderDialog();
    expect(screen.queryByLabelText(NOTE)).toBeNull();
    fireEvent.click(chip(label));
    expect(chip(label).getAttribute("aria-pressed")).toBe("true");
    expect(screen.queryByLabelText(NOTE) !== null).toBe(note);
  });

  it.each([
    {
      name: "only the names when nothing else is given",
      fill: () => {
        type("Familiya *", " Karimova ");
        type("Ism *", "Aziza");
        type("Telefon", "   ");
      },
      body: { last_name: "Karimova", first_name: "Aziza" },
    },
    {
      name: "every field that holds something",
      fill: () => {
        type("Familiya *", "Karimova");
        type("Ism *", "Aziza");
        type("Otasining ismi", "Bahodirovna");
        type("Telefon", "+998 90 123 45 67");
        type("Tug‘ilgan sana", "1990-04-12");
        type("Jins", "female");
        type("Manzil", "Toshkent, Chilonzor");
        fireEvent.click(chip("Shifokor tavsiyasi"));
        type(NOTE, " Dr. Aliyev ");
      },
      body: {
        last_name: "Karimova",
        first_name: "Aziza",
        patronymic: "Bahodirovna",
        phone: "+998 90 123 45 67",
        dob: "1990-04-12",
        gender: "female",
        address: "Toshkent, Chilonzor",
        referral_source: "doctor",
        referral_notes: "Dr. Aliyev",
      },
    },
    {
      name: "no note left over from a source that asked for one",
      fill: () => {
        type("Familiya *", "Karimova");
        type("Ism *", "Aziza");
        fireEvent.click(chip("Tanishlar"));
        type(NOTE, "qo‘shnisi");
        fireEvent.click(chip("Instagram"));
      },
      body: { last_name: "Karimova", first_name: "Aziza", referral_source: "instagram" },
    },
    {
      name: "no source when its chip is pressed again",
      fill: () => {
        type("Familiya *", "Karimova");
        type("Ism *", "Aziza");
        fireEvent.click(chip("Telegram"));
        fireEvent.click(chip("Telegram"));
      },
      body: { last_name: "Karimova", first_name: "Aziza" },
    },
  ])("sends $name", async ({ fill, body }) => {
    api.patients.create.mockResolvedValue(created);
    renderDialog();
    fill();
    fireEvent.click(save());
    await waitFor(() => expect(api.patients.create).toHaveBeenCalledTimes(1));
    expect(api.patients.create.mock.calls[0]?.[0]).toStrictEqual(body);
  });

  it("on success toasts, closes, hands over the patient and refreshes the patient lists", async () => {
    api.patients.create.mockResolvedValue(created);
    const { onOpenChange, onCreated, invalidate } = renderDialog();
    type("Familiya *", "Karimova");
    type("Ism *", "Aziza");
    fireEvent.click(save());
    await waitFor(() => expect(onCreated).toHaveBeenCalledWith(created));
    expect(toast.success).toHaveBeenCalledWith("Bemor qo‘shildi");
    expect(onOpenChange).toHaveBeenCalledWith(false);
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ["patients"] });
  });

  it("on failure shows the message and stays with the form as typed", async () => {
    api.patients.create.mockRejectedValue(new Error("Telefon raqami band"));
    const { onOpenChange, onCreated } = renderDialog();
    type("Familiya *", "Karimova");
    type("Ism *", "Aziza");
    fireEvent.click(save());
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Telefon raqami band"));
    expect(onCreated).not.toHaveBeenCalled();
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(screen.getByLabelText<HTMLInputElement>("Familiya *").value).toBe("Karimova");
    expect(save().disabled).toBe(false);
  });

  it("“Bekor qilish” closes without saving", () => {
    const { onOpenChange } = renderDialog();
    type("Familiya *", "Karimova");
    fireEvent.click(screen.getByRole("button", { name: "Bekor qilish" }));
    expect(onOpenChange).toHaveBeenCalledWith(false);
    expect(api.patients.create).not.toHaveBeenCalled();
  });
});
