import { createClient, type TulporApiClient } from "@tulpor/api-client";
import { SERVER_ADDRESSES } from "./server-address";
import { supabase } from "./supabase";

/**
 * The one clinic API client. The token is asked for on every request; getSession refreshes an
 * expired access token first and gives null when nobody is signed in.
 */
export const api: TulporApiClient = createClient({
  baseUrl: SERVER_ADDRESSES.apiUrl,
  getAccessToken: async () => {
    const { data } = await supabase.auth.getSession();
    return data.session?.access_token ?? null;
  },
});
