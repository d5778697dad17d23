export { Button, type ButtonProps, type ButtonSize, type ButtonVariant } from "./button";
export { Card } from "./card";
export { cn } from "./cn";
