import { signedFileUrl } from "../../lib/storage";

/**
 * A picture of the private bucket as a `blob:` address for an <img>: the bytes are read through a
 * short-lived signed link, so the page never holds a lasting address of a medical file (and the
 * page's policy lets blob pictures show in the desktop program too). Revoke it when done.
 */
export async function imageObjectUrl(bucket: string, path: string): Promise<string> {
  const link = await signedFileUrl(bucket, path);
  const response = await fetch(link);
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  return URL.createObjectURL(await response.blob());
}

/** Opens a file in a new tab through a signed link; the tab is opened inside the click. */
export function openInNewTab(bucket: string, path: string, onError: (error: unknown) => void): void {
  const tab = window.open("about:blank", "_blank");
  signedFileUrl(bucket, path).then(
    (url) => {
      if (tab) tab.location.href = url;
      else window.location.assign(url);
    },
    (error: unknown) => {
      tab?.close();
      onError(error);
    },
  );
}
