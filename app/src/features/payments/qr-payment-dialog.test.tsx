import { act, fireEvent, render, screen } from "@testing-library/react";
import type { QrInvoice, QrProvider } from "@tulpor/api-client";
import { useState } from "react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { formatCountdown, secondsUntil } from "./qr-countdown";
import { QrPaymentDialog } from "./qr-payment-dialog";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
const api = vi.hoisted(() => ({
  paymentQr: { create: vi.fn(), status: vi.fn(), verifyPass: vi.fn(), cancel: vi.fn() },
}));
vi.mock("../../lib/api", () => ({ api }));
// The code itself is the library's business; the dialog's part is what it asks to be drawn.
vi.mock("qrcode.react", () => ({
  QRCodeSVG: (props: { value: string; size: number; level: string }) => (
    <div data-testid="qr" data-value={props.value} data-size={props.size} data-level={props.level} />
  ),
}));

const NOW = Date.parse("2026-12-15T10:00:00Z");
const NBSP = "\u00a0";

function invoice(overrides: Partial<QrInvoice> = {}): QrInvoice {
  return {
    id: "inv1",
    provider: "click",
    flow: "merchant_qr",
    status: "pending",
    qr_payload: null,
    deep_link: null,
    amount_uzs: 150_000,
    expires_at: new Date(NOW + 300_000).toISOString(),
    ...overrides,
  };
}

/** The dialog under a parent that keeps it open, as the desk does. */
function Desk({ provider, onPaid, onOpenChange }: { provider: QrProvider; onPaid: (id: string) => void; onOpenChange: (open: boolean) => void }) {
  const [open, setOpen] = useState(true);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        reopen
      </button>
      <QrPaymentDialog
        open={open}
        onOpenChange={(next) => {
          onOpenChange(next);
          setOpen(next);
        }}
        provider={provider}
        amountUzs={150_000}
        patientId="p1"
        shiftId="s1"
        onPaid={onPaid}
      />
    </>
  );
}

function renderDesk(provider: QrProvider = "click") {
  const onPaid = vi.fn<(id: string) => void>();
  const onOpenChange = vi.fn<(open: boolean) => void>();
  const view = render(<Desk provider={provider} onPaid={onPaid} onOpenChange={onOpenChange} />);
  return { onPaid, onOpenChange, view };
}

/** Lets the fake clock run, with the promises settled on the way. */
async function pass(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const button = (name: string) => screen.getByRole<HTMLButtonElement>("button", { name });

async function createInvoice() {
  fireEvent.click(button("To‘lovni yaratish"));
  await pass(0);
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  for (const fn of Object.values(api.paymentQr)) fn.mockReset();
  api.paymentQr.cancel.mockResolvedValue(undefined);
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.success).mockClear();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("countdown text", () => {
  it.each([
    { seconds: 245, text: "4:05" },
    { seconds: 60, text: "1:00" },
    { seconds: 9, text: "0:09" },
    { seconds: 0, text: "0:00" },
  ])("$seconds s reads $text", ({ seconds, text }) => {
    expect(formatCountdown(seconds)).toBe(text);
  });

  it.each([
    { name: "rounds to whole seconds", moment: new Date(NOW + 2_600).toISOString(), seconds: 3 },
    { name: "a past moment gives 0", moment: new Date(NOW - 10_000).toISOString(), seconds: 0 },
    { name: "no moment gives 0", moment: null, seconds: 0 },
  ])("seconds left: $name", ({ moment, seconds }) => {
    expect(secondsUntil(moment, NOW)).toBe(seconds);
  });
});

describe("QrPaymentDialog, clinic QR", () => {
  it("creates the invoice, shows the code and countdown, polls every 2.5 s and reports the payment once", async () => {
    api.paymentQr.create.mockResolvedValue(invoice());
    api.paymentQr.status
      .mockResolvedValueOnce({ status: "pending", paid_at: null, qr_payload: "https://pay.example/q/abc" })
      .mockResolvedValue({ status: "succeeded", paid_at: "2026-12-15T10:00:05Z" });
    const { onPaid } = renderDesk("click");

    const dialog = screen.getByRole("dialog", { name: "Click orqali to‘lov" });
    expect(document.getElementById(dialog.getAttribute("aria-describedby") ?? "")?.textContent).toBe(`Jami: 150${NBSP}000 so‘m`);
    expect(screen.getByRole("radio", { name: /Klinika QR/ }).getAttribute("aria-checked")).toBe("true");

    await createInvoice();
    expect(api.paymentQr.create).toHaveBeenCalledWith({
      provider: "click",
      amount_uzs: 150_000,
      flow: "merchant_qr",
      patient_id: "p1",
      shift_id: "s1",
    });
    const qr = screen.getByTestId("qr");
    expect([qr.dataset.value, qr.dataset.size, qr.dataset.level]).toEqual(["Click-pending", "200", "M"]);
    expect(screen.getByText("Bemordan to‘lovni kutyapmiz…")).toBeDefined();
    expect(screen.getByTestId("qr-countdown").textContent).toBe("5:00");

    await pass(1000);
    expect(screen.getByTestId("qr-countdown").textContent).toBe("4:59");
    expect(api.paymentQr.status).not.toHaveBeenCalled();

    await pass(1500);
    expect(api.paymentQr.status).toHaveBeenCalledTimes(1);
    expect(api.paymentQr.status).toHaveBeenCalledWith("inv1");
    expect(screen.getByTestId("qr").dataset.value).toBe("https://pay.example/q/abc");

    await pass(2500);
    expect(onPaid).toHaveBeenCalledWith("inv1");
    expect(toast.success).toHaveBeenCalledWith("Click to‘lovi qabul qilindi");
    expect(screen.getByText("To‘lov qabul qilindi")).toBeDefined();
    expect(screen.queryByRole("button", { name: "Bekor qilish" })).toBeNull();

    await pass(10_000);
    expect(api.paymentQr.status).toHaveBeenCalledTimes(2);
    expect(onPaid).toHaveBeenCalledTimes(1);

    // A paid invoice is not cancelled when the dialog closes.
    fireEvent.click(button("Yopish"));
    await pass(0);
    expect(api.paymentQr.cancel).not.toHaveBeenCalled();
  });

  it("uses the payload the invoice came with and hides the countdown without an expiry", async () => {
    api.paymentQr.create.mockResolvedValue(invoice({ provider: "payme", qr_payload: "payme://x", expires_at: null }));
    api.paymentQr.status.mockResolvedValue({ status: "pending", paid_at: null });
    renderDesk("payme");
    expect(screen.getByRole("dialog", { name: "Payme orqali to‘lov" })).toBeDefined();
    expect(screen.getByText("Pa").style.backgroundColor).not.toBe("");
    await createInvoice();
    expect(screen.getByTestId("qr").dataset.value).toBe("payme://x");
    expect(screen.queryByTestId("qr-countdown")).toBeNull();
    await pass(2500);
    expect(screen.getByTestId("qr").dataset.value).toBe("payme://x");
  });

  it.each([
    { sandbox: true, shown: true },
    { sandbox: false, shown: false },
    { sandbox: undefined, shown: false },
  ])("says plainly when the invoice is a test payment (sandbox: $sandbox)", async ({ sandbox, shown }) => {
    api.paymentQr.create.mockResolvedValue(invoice({ sandbox }));
    api.paymentQr.status.mockResolvedValue({ status: "pending", paid_at: null });
    renderDesk();
    expect(screen.queryByTestId("qr-sandbox")).toBeNull();
    await createInvoice();
    const note = screen.queryByTestId("qr-sandbox");
    expect(note?.textContent ?? null).toBe(shown ? "Sinov to‘lovi — haqiqiy pul o‘tkazilmaydi" : null);
  });

  it.each([
    { status: "expired", message: "To‘lov muddati tugadi" },
    { status: "failed", message: "To‘lov bajarilmadi" },
  ] as const)("an $status invoice toasts “$message”, stops polling and is not reported", async ({ status, message }) => {
    api.paymentQr.create.mockResolvedValue(invoice());
    api.paymentQr.status.mockResolvedValue({ status, paid_at: null });
    const { onPaid } = renderDesk();
    await createInvoice();
    await pass(2500);

    expect(toast.error).toHaveBeenCalledWith(message);
    expect(toast.error).toHaveBeenCalledTimes(1);
    expect(screen.getByText(`Status: ${status}`)).toBeDefined();
    await pass(10_000);
    expect(api.paymentQr.status).toHaveBeenCalledTimes(1);
    expect(onPaid).not.toHaveBeenCalled();
  });

  it("keeps polling after a failed status read", async () => {
    api.paymentQr.create.mockResolvedValue(invoice());
    api.paymentQr.status.mockRejectedValueOnce(new Error("tarmoq")).mockResolvedValue({ status: "succeeded", paid_at: null });
    const { onPaid } = renderDesk();
    await createInvoice();
    await pass(5000);
    expect(onPaid).toHaveBeenCalledExactlyOnceWith("inv1");
    expect(toast.error).not.toHaveBeenCalled();
  });

  it("shows the server's message when the invoice cannot be made and keeps the flow choice", async () => {
    api.paymentQr.create.mockRejectedValue(new Error("Smena yopiq"));
    renderDesk();
    await createInvoice();
    expect(toast.error).toHaveBeenCalledWith("Smena yopiq");
    expect(button("To‘lovni yaratish").disabled).toBe(false);
    expect(screen.queryByTestId("qr")).toBeNull();
  });
});

describe("QrPaymentDialog, patient pass", () => {
  async function passInvoice() {
    api.paymentQr.create.mockResolvedValue(invoice({ flow: "customer_scan" }));
    const desk = renderDesk("payme");
    fireEvent.click(screen.getByRole("radio", { name: /Bemor Pass/ }));
    await createInvoice();
    return desk;
  }

  it("creates a pass invoice, keeps at most 8 digits and allows verifying from 4", async () => {
    await passInvoice();
    expect(api.paymentQr.create.mock.calls[0]?.[0]).toMatchObject({ provider: "payme", flow: "customer_scan" });
    expect(
      screen.getByText(
        "Bemorning Payme ilovasidagi Pass kodini (OTP) kiriting — qabulxona xodimi to‘g‘ridan-to‘g‘ri summani yechib oladi.",
      ),
    ).toBeDefined();
    const field = screen.getByLabelText<HTMLInputElement>("Customer Pass OTP");
    expect(field.placeholder).toBe("------");

    fireEvent.change(field, { target: { value: "12a3" } });
    expect(field.value).toBe("123");
    expect(button("Tasdiqlash").disabled).toBe(true);
    fireEvent.change(field, { target: { value: "1234" } });
    expect(button("Tasdiqlash").disabled).toBe(false);
    fireEvent.change(field, { target: { value: "12-34 5678 90" } });
    expect(field.value).toBe("12345678");

    // The pass flow is settled by the code, not by polling.
    await pass(10_000);
    expect(api.paymentQr.status).not.toHaveBeenCalled();
  });

  it.each([
    { name: "a charged code reports the payment", answer: { status: "succeeded" }, success: "Customer Pass tasdiqlandi", error: null },
    { name: "a refused code is wrong", answer: { status: "failed" }, success: null, error: "Customer Pass kod noto‘g‘ri" },
    { name: "a code still pending is wrong", answer: { status: "pending" }, success: null, error: "Customer Pass kod noto‘g‘ri" },
    { name: "a failed call shows its message", answer: new Error("Payme javob bermadi"), success: null, error: "Payme javob bermadi" },
  ])("$name", async ({ answer, success, error }) => {
    if (answer instanceof Error) api.paymentQr.verifyPass.mockRejectedValue(answer);
    else api.paymentQr.verifyPass.mockResolvedValue({ ...answer, paid_at: null });
    const { onPaid } = await passInvoice();
    fireEvent.change(screen.getByLabelText("Customer Pass OTP"), { target: { value: "482913" } });
    fireEvent.click(button("Tasdiqlash"));
    await pass(0);

    expect(api.paymentQr.verifyPass).toHaveBeenCalledWith("inv1", "482913");
    if (success === null) {
      expect(onPaid).not.toHaveBeenCalled();
      expect(toast.error).toHaveBeenCalledWith(error);
      expect(button("Tasdiqlash").disabled).toBe(false);
    } else {
      expect(onPaid).toHaveBeenCalledExactlyOnceWith("inv1");
      expect(toast.success).toHaveBeenCalledWith(success);
      expect(screen.getByText("To‘lov qabul qilindi")).toBeDefined();
    }
  });
});

describe("QrPaymentDialog, closing", () => {
  async function pendingInvoice() {
    api.paymentQr.create.mockResolvedValue(invoice());
    api.paymentQr.status.mockResolvedValue({ status: "pending", paid_at: null });
    const desk = renderDesk();
    fireEvent.click(screen.getByRole("radio", { name: /Bemor Pass/ }));
    fireEvent.click(screen.getByRole("radio", { name: /Klinika QR/ }));
    fireEvent.click(screen.getByRole("radio", { name: /Bemor Pass/ }));
    await createInvoice();
    fireEvent.change(screen.getByLabelText("Customer Pass OTP"), { target: { value: "1234" } });
    return desk;
  }

  it.each([
    { way: "Yopish", close: () => fireEvent.click(button("Yopish")) },
    { way: "Escape", close: () => fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" }) },
    { way: "Bekor qilish", close: () => fireEvent.click(button("Bekor qilish")) },
  ])("closing by $way cancels the pending invoice once and forgets it, the code and the flow", async ({ close }) => {
    const { onOpenChange } = await pendingInvoice();
    close();
    await pass(0);

    expect(api.paymentQr.cancel).toHaveBeenCalledExactlyOnceWith("inv1");
    expect(onOpenChange).toHaveBeenLastCalledWith(false);
    expect(screen.queryByRole("dialog")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "reopen" }));
    expect(screen.getByRole("radio", { name: /Klinika QR/ }).getAttribute("aria-checked")).toBe("true");
    expect(screen.getByRole("button", { name: "To‘lovni yaratish" })).toBeDefined();
    expect(screen.queryByLabelText("Customer Pass OTP")).toBeNull();
  });

  it("cancels the pending invoice when the desk closes the dialog itself", async () => {
    api.paymentQr.create.mockResolvedValue(invoice());
    const props = { onOpenChange: vi.fn(), provider: "click" as const, amountUzs: 1000, patientId: "p1", shiftId: "s1", onPaid: vi.fn() };
    const { rerender } = render(<QrPaymentDialog open {...props} />);
    await createInvoice();
    rerender(<QrPaymentDialog open={false} {...props} />);
    await pass(0);
    expect(api.paymentQr.cancel).toHaveBeenCalledExactlyOnceWith("inv1");
  });

  it("cancels an invoice that arrives after the dialog was closed", async () => {
    let arrive: (value: QrInvoice) => void = () => undefined;
    api.paymentQr.create.mockReturnValue(new Promise((resolve) => (arrive = resolve)));
    renderDesk();
    fireEvent.click(button("To‘lovni yaratish"));
    fireEvent.click(button("Yopish"));
    await pass(0);
    expect(api.paymentQr.cancel).not.toHaveBeenCalled();
    arrive(invoice({ id: "late" }));
    await pass(0);
    expect(api.paymentQr.cancel).toHaveBeenCalledExactlyOnceWith("late");
  });

  it("closes without a server call when no invoice was made", async () => {
    renderDesk();
    fireEvent.click(button("Yopish"));
    await pass(0);
    expect(api.paymentQr.cancel).not.toHaveBeenCalled();
  });

  it("stays open with the message when “Bekor qilish” is refused", async () => {
    const { onOpenChange } = await pendingInvoice();
    api.paymentQr.cancel.mockRejectedValueOnce(new Error("Bekor qilib bo‘lmaydi"));
    fireEvent.click(button("Bekor qilish"));
    await pass(0);
    expect(toast.error).toHaveBeenCalledWith("Bekor qilib bo‘lmaydi");
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeDefined();
  });
});
