import { supabase } from "./supabase";

// Files of the clinic, kept by the storage service behind the official client. Every object path
// begins with the clinic's id; the server refuses any other, and hands files out only through
// short-lived signed links.

/** How long a link to open a file stays valid. */
export const SIGNED_URL_SECONDS = 60;

export interface StoredFile {
  /** The full object path inside the bucket. */
  path: string;
  /** The name as the user gave it. */
  name: string;
  size: number | null;
  createdAt: string | null;
}

/** A file name reduced to letters, digits, ".", "_" and "-" (the object path keeps no other sign). */
export function safeFileName(name: string): string {
  const cleaned = name.normalize("NFKD").replace(/[^\w.-]+/g, "_").replace(/^[._]+/, "").slice(-120);
  return cleaned === "" ? "fayl" : cleaned;
}

/** The folder of a record's files: "<clinic id>/<kind>/<record id>". */
export function recordFolder(clinicId: string, kind: string, recordId: string): string {
  return `${clinicId}/${kind}/${recordId}`;
}

/** Uploads a file under the folder with a unique prefix, so two files of one name both stay. */
export async function uploadFile(bucket: string, folder: string, file: File): Promise<string> {
  const path = `${folder}/${Date.now().toString(36)}-${safeFileName(file.name)}`;
  const { error } = await supabase.storage.from(bucket).upload(path, file, { contentType: file.type || "application/octet-stream", upsert: false });
  if (error) throw new Error(error.message);
  return path;
}

/** The files of a folder, newest first. */
export async function listFiles(bucket: string, folder: string): Promise<StoredFile[]> {
  const { data, error } = await supabase.storage.from(bucket).list(folder, { limit: 100, sortBy: { column: "created_at", order: "desc" } });
  if (error) throw new Error(error.message);
  return data
    .filter((item) => item.id !== null)
    .map((item) => ({
      path: `${folder}/${item.name}`,
      name: item.name.replace(/^[0-9a-z]+-/, ""),
      size: typeof item.metadata?.size === "number" ? item.metadata.size : null,
      createdAt: item.created_at ?? null,
    }));
}

/** A link that opens the file for `seconds`; with `download`, a link that saves it under that name. */
export async function signedFileUrl(bucket: string, path: string, seconds = SIGNED_URL_SECONDS, download?: string): Promise<string> {
  const { data, error } = await supabase.storage.from(bucket).createSignedUrl(path, seconds, download === undefined ? undefined : { download });
  if (error) throw new Error(error.message);
  return data.signedUrl;
}

export async function removeFile(bucket: string, path: string): Promise<void> {
  const { error } = await supabase.storage.from(bucket).remove([path]);
  if (error) throw new Error(error.message);
}
