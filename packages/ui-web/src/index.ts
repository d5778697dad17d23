export { Button, type ButtonProps, type ButtonSize, type ButtonVariant } from "./button";
export { Card } from "./card";
export { ConfirmDialog, type ConfirmDialogProps } from "./confirm-dialog";
export { cn } from "./cn";
export { FIELD_CLASS, TextField, type TextFieldProps } from "./text-field";
export { SidePanel, type SidePanelProps } from "./side-panel";
export { Dialog, type DialogProps } from "./dialog";
