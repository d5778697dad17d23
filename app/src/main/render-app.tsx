import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { RouterProvider } from "react-router";
import { AppToaster } from "../components/app-toaster";
import { supabase } from "../lib/supabase";
import { AppearanceProvider } from "../providers/appearance-provider";
import { AuthProvider } from "../providers/auth-provider";
import { ThemeProvider } from "../providers/theme-provider";
import { router } from "../router/router";

/** Mounts the interface, outermost first: theme, appearance, server cache, authentication, router. */
export function renderApp(element: HTMLElement, queryClient: QueryClient): void {
  createRoot(element).render(
    <StrictMode>
      <ThemeProvider>
        <AppearanceProvider>
          <QueryClientProvider client={queryClient}>
            <AuthProvider client={supabase}>
              <RouterProvider router={router} />
              <AppToaster />
            </AuthProvider>
          </QueryClientProvider>
        </AppearanceProvider>
      </ThemeProvider>
    </StrictMode>,
  );
}
