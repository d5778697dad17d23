import type { ReactNode } from "react";
import { Button } from "./button";
import { DialogFrame, DialogFrameClose, DialogFrameDescription, DialogFrameTitle } from "./dialog-frame";

export interface ConfirmDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  /** The question, e.g. what will be archived. */
  message: ReactNode;
  confirmLabel: string;
  cancelLabel: string;
  onConfirm: () => void;
}

/**
 * A modal question before a destructive action. Focus moves into it and stays there; Escape, a
 * click outside and the cancel button close it without acting.
 */
export function ConfirmDialog({ open, onOpenChange, title, message, confirmLabel, cancelLabel, onConfirm }: ConfirmDialogProps) {
  return (
    <DialogFrame
      open={open}
      onOpenChange={onOpenChange}
      overlayClassName="fixed inset-0 z-50 bg-black/40"
      contentClassName="fixed top-1/2 left-1/2 z-50 w-[calc(100%-2rem)] max-w-md -translate-x-1/2 -translate-y-1/2 rounded-xl border border-border bg-card p-6 text-card-foreground shadow-lg"
      role="alertdialog"
      described
    >
      <DialogFrameTitle>{title}</DialogFrameTitle>
      <DialogFrameDescription className="mt-2">{message}</DialogFrameDescription>
      <div className="mt-6 flex justify-end gap-2">
        <DialogFrameClose asChild>
          <Button variant="outline">{cancelLabel}</Button>
        </DialogFrameClose>
        <Button
          className="bg-red-600 text-white hover:bg-red-700"
          onClick={() => {
            onOpenChange(false);
            onConfirm();
          }}
        >
          {confirmLabel}
        </Button>
      </div>
    </DialogFrame>
  );
}
