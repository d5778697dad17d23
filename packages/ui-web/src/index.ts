export { Button, type ButtonProps, type ButtonSize, type ButtonVariant } from "./button";
export { Card } from "./card";
export { cn } from "./cn";
export { FIELD_CLASS, TextField, type TextFieldProps } from "./text-field";
export { Dialog, type DialogProps } from "./dialog";
