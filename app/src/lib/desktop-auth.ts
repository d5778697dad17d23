import { sessionTokensFromLink, type SessionTokens } from "@tulpor/utils";
import { errorText } from "./error-text";
import { invoke, isDesktopHost, listen } from "./platform";
import { setSessionFromTokens } from "./set-session-from-tokens";

export type SetSession = (tokens: SessionTokens) => Promise<void>;

function linksOf(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((link): link is string => typeof link === "string") : [];
}

/**
 * Sign-in by `tulpor://` link inside the desktop program: the link the program was started with
 * is handled first (and awaited), then every link handed over to the running instance. A link
 * without both tokens in its fragment is ignored. Never throws.
 */
export async function setupDeepLinkAuth(onAuthed: () => void, setSession: SetSession = setSessionFromTokens): Promise<void> {
  if (!isDesktopHost()) return;

  const handle = async (link: string): Promise<void> => {
    const tokens = sessionTokensFromLink(link);
    if (!tokens) return;
    try {
      await setSession(tokens);
    } catch (error) {
      console.warn("[deep-link auth] setSession failed", errorText(error));
      return;
    }
    onAuthed();
  };

  try {
    const [first] = linksOf(await invoke("deep_link.get_current"));
    if (first !== undefined) await handle(first);
    listen("deep_link.opened", (payload) => {
      for (const link of linksOf(payload)) void handle(link);
    });
  } catch (error) {
    console.warn("[deep-link auth] setup failed", errorText(error));
  }
}
