import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { methodLabel, PaymentSplitEditor, SPLIT_METHODS, type PaymentLeg } from "./payment-split-editor";

const NBSP = "\u00a0";

/** The editor under a parent that keeps the legs, as the desk does; every change is also recorded. */
function Editor({ initial, target, onChange }: { initial: PaymentLeg[]; target?: number; onChange: (legs: PaymentLeg[]) => void }) {
  const [legs, setLegs] = useState(initial);
  return (
    <PaymentSplitEditor
      legs={legs}
      {...(target === undefined ? {} : { target })}
      onChange={(next) => {
        onChange(next);
        setLegs(next);
      }}
    />
  );
}

function renderEditor(initial: PaymentLeg[], target?: number) {
  const onChange = vi.fn<(legs: PaymentLeg[]) => void>();
  render(<Editor initial={initial} {...(target === undefined ? {} : { target })} onChange={onChange} />);
  const lastLegs = () => onChange.mock.lastCall?.[0];
  return { onChange, lastLegs };
}

const summary = () => screen.getByTestId("split-summary").textContent;
const addLeg = () => fireEvent.click(screen.getByRole("button", { name: "To'lov turi qo'shish" }));
const removeButtons = () => screen.queryAllByRole("button", { name: "To'lov turini olib tashlash" });

describe("split methods", () => {
  it("offers the seven methods in order, labels them, and shows an unknown code as it is", () => {
    expect(SPLIT_METHODS.map((m) => `${m.code}:${m.label}`)).toEqual([
      "cash:Naqd",
      "card:Plastik",
      "transfer:O‘tkazma",
      "humo:Humo",
      "uzcard:Uzcard",
      "click:Click",
      "payme:Payme",
    ]);
    expect(methodLabel("humo")).toBe("Humo");
    expect(methodLabel("bitcoin")).toBe("bitcoin");
  });
});

describe("PaymentSplitEditor", () => {
  it.each([
    { name: "the rest of the target", legs: [{ method: "cash", amount_uzs: 100_000 }], target: 150_000, added: 50_000 },
    { name: "0 when the legs exceed the target", legs: [{ method: "cash", amount_uzs: 200_000 }], target: 150_000, added: 0 },
    { name: "0 without a target", legs: [{ method: "cash", amount_uzs: 100_000 }], target: undefined, added: 0 },
  ])("a new leg is a card leg with $name", ({ legs, target, added }) => {
    const { lastLegs } = renderEditor(legs, target);
    addLeg();
    expect(lastLegs()).toEqual([...legs, { method: "card", amount_uzs: added }]);
    expect(screen.getAllByRole("combobox")).toHaveLength(2);
  });

  it.each([
    { name: "money still missing", legs: [100_000], target: 150_000, text: `Jami: 100${NBSP}000 / 150${NBSP}000 (qoldi 50${NBSP}000)`, colour: "text-amber-600" },
    { name: "legs over the target", legs: [100_000, 70_000], target: 150_000, text: `Jami: 170${NBSP}000 / 150${NBSP}000 (ortiqcha 20${NBSP}000)`, colour: "text-red-600" },
    { name: "exactly the target", legs: [100_000, 50_000], target: 150_000, text: `Jami: 150${NBSP}000 / 150${NBSP}000`, colour: null },
    { name: "no target", legs: [1_234_567], target: undefined, text: `Jami: 1${NBSP}234${NBSP}567`, colour: null },
  ])("summary with $name", ({ legs, target, text, colour }) => {
    renderEditor(
      legs.map((amount_uzs) => ({ method: "cash", amount_uzs })),
      target,
    );
    expect(summary()).toBe(text);
    const note = screen.getByTestId("split-summary").querySelector("span");
    if (colour === null) expect(note).toBeNull();
    else expect(note?.className).toContain(colour);
  });

  it.each([
    { typed: "45000", amount: 45_000 },
    { typed: "45 000", amount: 45_000 },
    { typed: "45.000", amount: 45_000 },
    { typed: "45,000", amount: 45_000 },
    { typed: "", amount: 0 },
  ])("typing $typed gives $amount so'm and keeps the text as typed", ({ typed, amount }) => {
    const { lastLegs } = renderEditor([{ method: "cash", amount_uzs: 10_000 }], 50_000);
    fireEvent.change(screen.getByLabelText("Summa 1"), { target: { value: typed } });
    expect(lastLegs()).toEqual([{ method: "cash", amount_uzs: amount }]);
    expect(screen.getByLabelText<HTMLInputElement>("Summa 1").value).toBe(typed);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it.each([
    { typed: "abc", message: "Summani raqamlarda kiriting, masalan 20 000" },
    { typed: "45.5", message: "Summa butun so‘mda bo‘lishi kerak" },
    { typed: "-500", message: "Summa manfiy bo‘lishi mumkin emas" },
  ])("refuses $typed at the field, keeps the leg's amount and tells the parent", ({ typed, message }) => {
    const onRefused = vi.fn<(refused: boolean) => void>();
    const onChange = vi.fn<(legs: PaymentLeg[]) => void>();
    render(<PaymentSplitEditor legs={[{ method: "cash", amount_uzs: 10_000 }]} target={50_000} onChange={onChange} onRefused={onRefused} />);
    fireEvent.change(screen.getByLabelText("Summa 1"), { target: { value: typed } });
    expect(onChange).not.toHaveBeenCalled();
    expect(screen.getByRole("alert").textContent).toBe(message);
    expect(screen.getByLabelText<HTMLInputElement>("Summa 1").value).toBe(typed);
    expect(onRefused).toHaveBeenLastCalledWith(true);
    fireEvent.change(screen.getByLabelText("Summa 1"), { target: { value: "12 000" } });
    expect(onChange).toHaveBeenLastCalledWith([{ method: "cash", amount_uzs: 12_000 }]);
    expect(onRefused).toHaveBeenLastCalledWith(false);
  });

  it("changes a leg's method and keeps the other legs", () => {
    const { lastLegs } = renderEditor([
      { method: "cash", amount_uzs: 10_000 },
      { method: "card", amount_uzs: 20_000 },
    ]);
    fireEvent.change(screen.getByLabelText("To'lov turi 2"), { target: { value: "uzcard" } });
    expect(lastLegs()).toEqual([
      { method: "cash", amount_uzs: 10_000 },
      { method: "uzcard", amount_uzs: 20_000 },
    ]);
  });

  it("shows remove buttons only while there are two legs or more, and removes the chosen one", () => {
    const { lastLegs } = renderEditor([{ method: "cash", amount_uzs: 100_000 }], 150_000);
    expect(removeButtons()).toHaveLength(0);
    addLeg();
    expect(removeButtons()).toHaveLength(2);
    fireEvent.click(removeButtons()[0] as HTMLElement);
    expect(lastLegs()).toEqual([{ method: "card", amount_uzs: 50_000 }]);
    expect(removeButtons()).toHaveLength(0);
  });
});
