// The interface's file storage path through the official JavaScript client, unchanged, against
// the real server: upload (a browser's File as multipart, a Buffer as it is), list, a signed link
// opened without a session, download, remove; the client's errors carry the server's messages.
//
//   node storage_client.mjs <path of tulpor-server> <repository root>
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import assert from "node:assert/strict";
import { clientFactory, finish, foundClinic, startServer } from "./realtime_harness.mjs";

const [serverBinary, repoRoot] = process.argv.slice(2);
const { signedIn } = clientFactory(repoRoot);
const LIMIT = 64 * 1024;

const dataDir = mkdtempSync(join(tmpdir(), "tulpor-js-storage-"));
const { child, url } = await startServer(serverBinary, join(dataDir, "data"), {
  TULPOR_MAX_FILE_BYTES: String(LIMIT),
});
let failed = false;
try {
  const accounts = JSON.parse(readFileSync(join(dataDir, "data", "demo-accounts.json"), "utf8"));
  const reception = accounts.find((a) => a.role === "receptionist");
  const { client, session } = await signedIn(url, reception.email, reception.password);
  const clinic = session.user.app_metadata.clinic_id;
  const folder = `${clinic}/patients/p-1`;
  const media = client.storage.from("clinic-media");

  // A File, as the profile page uploads it (multipart), and a Buffer (the raw body).
  const pdf = new Uint8Array(40 * 1024).map((_, i) => (i * 7) % 256);
  const file = new File([pdf], "natija.pdf", { type: "application/pdf" });
  const first = await media.upload(`${folder}/1a-natija.pdf`, file, { upsert: false });
  assert.equal(first.error, null, first.error?.message);
  assert.equal(first.data.path, `${folder}/1a-natija.pdf`);
  assert.equal(first.data.fullPath, `clinic-media/${folder}/1a-natija.pdf`);
  assert.ok(first.data.id);
  const second = await media.upload(`${folder}/1b-izoh.txt`, Buffer.from("Bemor izohi"), {
    contentType: "text/plain",
  });
  assert.equal(second.error, null, second.error?.message);

  const again = await media.upload(`${folder}/1a-natija.pdf`, file);
  assert.equal(again.error?.status, 409);
  assert.equal(again.error?.message, "Bu nomli fayl allaqachon bor");

  // Newest first, as the page asks; sizes and types from the upload.
  const listed = await media.list(folder, { limit: 100, sortBy: { column: "created_at", order: "desc" } });
  assert.equal(listed.error, null, listed.error?.message);
  assert.deepEqual(
    listed.data.map((f) => [f.name, f.metadata.size, f.metadata.mimetype]),
    [
      ["1b-izoh.txt", 11, "text/plain"],
      ["1a-natija.pdf", pdf.length, "application/pdf"],
    ],
  );
  const top = await media.list(`${clinic}/patients`);
  assert.deepEqual(
    top.data.map((f) => [f.name, f.id]),
    [["p-1", null]],
  );

  // The signed link opens the file with no session at all.
  const signed = await media.createSignedUrl(`${folder}/1a-natija.pdf`, 60);
  assert.equal(signed.error, null, signed.error?.message);
  assert.ok(signed.data.signedUrl.startsWith(`${url}/storage/v1/object/sign/clinic-media/${folder}/1a-natija.pdf?token=`));
  const opened = await fetch(signed.data.signedUrl);
  assert.equal(opened.status, 200);
  assert.equal(opened.headers.get("content-type"), "application/pdf");
  assert.deepEqual(new Uint8Array(await opened.arrayBuffer()), pdf);
  const many = await media.createSignedUrls([`${folder}/1b-izoh.txt`, `${folder}/none.txt`], 60);
  assert.equal(many.error, null, many.error?.message);
  assert.equal(await (await fetch(many.data[0].signedUrl)).text(), "Bemor izohi");
  assert.equal(many.data[1].error, "Fayl topilmadi");

  const downloaded = await media.download(`${folder}/1b-izoh.txt`);
  assert.equal(downloaded.error, null, downloaded.error?.message);
  assert.equal(await downloaded.data.text(), "Bemor izohi");

  // Over the limit: the server's own message reaches the page.
  const big = new File([new Uint8Array(LIMIT + 1)], "katta.pdf", { type: "application/pdf" });
  const refused = await media.upload(`${folder}/2-katta.pdf`, big);
  assert.equal(refused.error?.status, 413);
  assert.equal(refused.error?.message, "Fayl juda katta: eng ko'pi 65536 bayt");

  // Another clinic's member gets nothing of this folder.
  const other = await foundClinic(url, "storage-js-b@example.com", "storage-js-b");
  const { client: outsider } = await signedIn(url, other.email, other.password);
  const foreign = outsider.storage.from("clinic-media");
  assert.equal((await foreign.list(folder)).error?.status, 403);
  assert.equal((await foreign.createSignedUrl(`${folder}/1a-natija.pdf`, 60)).error?.status, 403);
  assert.equal((await foreign.remove([`${folder}/1a-natija.pdf`])).error?.status, 403);

  const removed = await media.remove([`${folder}/1a-natija.pdf`, `${folder}/1b-izoh.txt`]);
  assert.equal(removed.error, null, removed.error?.message);
  assert.equal(removed.data.length, 2);
  assert.deepEqual((await media.list(folder)).data, []);
  assert.equal((await fetch(signed.data.signedUrl)).status, 403);
  console.log("storage_client: ok");
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  finish({ clients: [], child, dataDir, failed });
}
