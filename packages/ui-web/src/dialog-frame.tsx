import * as RadixDialog from "@radix-ui/react-dialog";
import type { ReactNode } from "react";
import { cn } from "./cn";

export interface DialogFrameProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  overlayClassName: string;
  contentClassName: string;
  /** "alertdialog" for a question before a destructive action; "dialog" when absent. */
  role?: "alertdialog";
  /** False when nothing describes the dialog, so no description is referred to. */
  described: boolean;
  children: ReactNode;
}

/**
 * The modal frame shared by Dialog, ConfirmDialog and SidePanel: root, portal, overlay and the
 * content box that keeps focus inside; Escape and the overlay close it.
 */
export function DialogFrame({ open, onOpenChange, overlayClassName, contentClassName, role, described, children }: DialogFrameProps) {
  return (
    <RadixDialog.Root open={open} onOpenChange={onOpenChange}>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className={overlayClassName} />
        <RadixDialog.Content
          {...(role === undefined ? {} : { role })}
          className={contentClassName}
          {...(described ? {} : { "aria-describedby": undefined })}
        >
          {children}
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}

export function DialogFrameTitle({ children }: { children: ReactNode }) {
  return <RadixDialog.Title className="text-lg font-semibold">{children}</RadixDialog.Title>;
}

export function DialogFrameDescription({ className, children }: { className?: string; children: ReactNode }) {
  return <RadixDialog.Description className={cn("text-sm text-muted-foreground", className)}>{children}</RadixDialog.Description>;
}

export const DialogFrameClose = RadixDialog.Close;
