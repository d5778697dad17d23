/* eslint-disable @typescript-eslint/no-unused-vars -- placeholder bodies; removed when built */
// Placeholder until the split editor is built; the names and props are the ones pages use.

/** One part of a split payment. */
export interface PaymentLeg {
  method: string;
  amount_uzs: number;
}

export const SPLIT_METHODS: readonly { code: string; label: string }[] = [];

export function methodLabel(code: string): string {
  return code;
}

export interface PaymentSplitEditorProps {
  legs: PaymentLeg[];
  onChange: (legs: PaymentLeg[]) => void;
  /** The amount the legs should add up to. */
  target?: number;
}

export function PaymentSplitEditor(_props: PaymentSplitEditorProps) {
  return null;
}
