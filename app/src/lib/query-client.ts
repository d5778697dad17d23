import { QueryClient } from "@tanstack/react-query";

/** The shared cache of server reads: fresh for 30 s, no refetch on focus, one retry. */
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        staleTime: 30_000,
        refetchOnWindowFocus: false,
        retry: 1,
      },
    },
  });
}
