import { Card } from "@tulpor/ui-web";
import type { ReactNode } from "react";

/** A list's empty place: a title, a hint and an optional action. */
export function EmptyState({ title, hint, action }: { title: string; hint: string; action?: ReactNode }) {
  return (
    <Card className="flex flex-col items-center gap-2 p-10 text-center">
      <p className="font-medium">{title}</p>
      <p className="text-sm text-muted-foreground">{hint}</p>
      {action}
    </Card>
  );
}
