import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { RouterProvider } from "react-router";
import { AppToaster } from "../components/app-toaster";
import { supabase } from "../lib/supabase";
import { AppearanceProvider } from "../providers/appearance-provider";
import { AuthProvider } from "../providers/auth-provider";
import { RealtimeContext } from "../providers/realtime-context";
import { ThemeProvider } from "../providers/theme-provider";
import { router } from "../router/router";

/** Mounts the interface, outermost first: theme, appearance, server cache, authentication, realtime, router. */
export function renderApp(element: HTMLElement, queryClient: QueryClient): void {
  createRoot(element).render(
    <StrictMode>
      <ThemeProvider>
        <AppearanceProvider>
          <QueryClientProvider client={queryClient}>
            <AuthProvider client={supabase}>
              <RealtimeContext.Provider value={supabase}>
                <RouterProvider router={router} />
                <AppToaster />
              </RealtimeContext.Provider>
            </AuthProvider>
          </QueryClientProvider>
        </AppearanceProvider>
      </ThemeProvider>
    </StrictMode>,
  );
}
