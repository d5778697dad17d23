import { lazy, Suspense, type ComponentType, type ReactElement } from "react";
import { PageLoading } from "../components/page-loading";

/**
 * A page element whose module loads on first visit: `lazyPage(() => import("…"), "ReceptionPage")`.
 * Each page keeps its code in its own chunk, so the entry stays small as pages grow.
 */
export function lazyPage<K extends string>(load: () => Promise<Record<K, ComponentType>>, name: K): ReactElement {
  const Page = lazy(async (): Promise<{ default: ComponentType }> => ({ default: (await load())[name] }));
  return (
    <Suspense fallback={<PageLoading />}>
      <Page />
    </Suspense>
  );
}
