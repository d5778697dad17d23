import type { ReactNode } from "react";
import { DialogFrame, DialogFrameDescription, DialogFrameTitle } from "./dialog-frame";

export interface SidePanelProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  /** Read by screen readers with the title; hidden when absent. */
  description?: ReactNode;
  children: ReactNode;
  /** Stays at the bottom while the body scrolls (the form's buttons). */
  footer?: ReactNode;
}

/** A modal panel sliding in from the right, for forms that edit one record. */
export function SidePanel({ open, onOpenChange, title, description, children, footer }: SidePanelProps) {
  return (
    <DialogFrame
      open={open}
      onOpenChange={onOpenChange}
      overlayClassName="fixed inset-0 z-40 bg-black/30"
      contentClassName="fixed inset-y-0 right-0 z-40 flex w-full max-w-lg flex-col border-l border-border bg-card text-card-foreground shadow-xl"
      described={description !== undefined}
    >
      <div className="border-b border-border px-6 py-4">
        <DialogFrameTitle>{title}</DialogFrameTitle>
        {description !== undefined && <DialogFrameDescription>{description}</DialogFrameDescription>}
      </div>
      <div className="flex-1 overflow-y-auto px-6 py-4">{children}</div>
      {footer !== undefined && <div className="flex justify-end gap-2 border-t border-border px-6 py-4">{footer}</div>}
    </DialogFrame>
  );
}
