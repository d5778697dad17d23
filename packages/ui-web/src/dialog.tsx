import type { ReactNode } from "react";
import { cn } from "./cn";
import { DialogFrame, DialogFrameDescription, DialogFrameTitle } from "./dialog-frame";

export interface DialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  /** The buttons under the body, right-aligned. */
  footer?: ReactNode;
  /** Tailwind max-width class of the panel; "max-w-lg" when absent. */
  widthClass?: string;
  children?: ReactNode;
}

/**
 * A modal dialog: focus is kept inside, Escape and the overlay close it, and the title and
 * description name it for assistive technology. Closing buttons belong to the footer.
 */
export function Dialog({ open, onOpenChange, title, description, footer, widthClass, children }: DialogProps) {
  return (
    <DialogFrame
      open={open}
      onOpenChange={onOpenChange}
      overlayClassName="fixed inset-0 z-50 bg-black/50"
      contentClassName={cn(
        "fixed left-1/2 top-1/2 z-50 flex max-h-[90vh] w-[calc(100%-2rem)] -translate-x-1/2 -translate-y-1/2 flex-col",
        "gap-4 overflow-y-auto rounded-xl border border-border bg-card p-6 text-card-foreground shadow-lg",
        widthClass ?? "max-w-lg",
      )}
      described={description !== undefined}
    >
      <div className="flex flex-col gap-1.5">
        <DialogFrameTitle>{title}</DialogFrameTitle>
        {description !== undefined && <DialogFrameDescription>{description}</DialogFrameDescription>}
      </div>
      {children}
      {footer !== undefined && <div className="flex flex-wrap justify-end gap-2">{footer}</div>}
    </DialogFrame>
  );
}
