import { Button, Dialog, type ButtonVariant } from "@tulpor/ui-web";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";

interface ClosableDialogProps {
  title: ReactNode;
  description?: ReactNode;
  /** Tailwind max-width class of the panel; Dialog's own when absent. */
  widthClass?: string;
  /** Called by Escape, the overlay and the closing button. */
  onClose: () => void;
  children?: ReactNode;
}

function OpenDialog({ title, description, widthClass, onClose, footer, children }: ClosableDialogProps & { footer: ReactNode }) {
  return (
    <Dialog
      open
      onOpenChange={(next) => {
        if (!next) onClose();
      }}
      title={title}
      {...(description === undefined ? {} : { description })}
      {...(widthClass === undefined ? {} : { widthClass })}
      footer={footer}
    >
      {children}
    </Dialog>
  );
}

/** A dialog that only shows something: its one button, "Yopish", closes it. */
export function ViewDialog(props: ClosableDialogProps) {
  const { t } = useTranslation();
  return (
    <OpenDialog
      {...props}
      footer={
        <Button variant="outline" onClick={props.onClose}>
          {t("cashier.shift.close", "Yopish")}
        </Button>
      }
    />
  );
}

export interface FormDialogProps extends ClosableDialogProps {
  submitLabel: ReactNode;
  /** "primary" when absent. */
  submitVariant?: ButtonVariant;
  submitDisabled: boolean;
  onSubmit: () => void;
}

/** A dialog with a form: "Bekor qilish" closes it, the submit button acts. */
export function FormDialog({ submitLabel, submitVariant, submitDisabled, onSubmit, ...props }: FormDialogProps) {
  const { t } = useTranslation();
  return (
    <OpenDialog
      {...props}
      footer={
        <>
          <Button variant="outline" onClick={props.onClose}>
            {t("cashier.shift.cancel", "Bekor qilish")}
          </Button>
          <Button {...(submitVariant === undefined ? {} : { variant: submitVariant })} disabled={submitDisabled} onClick={onSubmit}>
            {submitLabel}
          </Button>
        </>
      }
    />
  );
}
