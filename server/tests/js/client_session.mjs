// The interface's sign-in path through the official JavaScript client, unchanged, against the
// real server: password sign-in, the current user, a refresh, a wrong password, a locked account
// and sign-out.
//
//   node client_session.mjs <path of tulpor-server> <repository root>
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import assert from "node:assert/strict";
import { dropDatabases, memoryStorage, startServer } from "./realtime_harness.mjs";

const [serverBinary, repoRoot] = process.argv.slice(2);
const require = createRequire(join(repoRoot, "package.json"));
const { createClient } = require("@supabase/supabase-js");

const dataDir = mkdtempSync(join(tmpdir(), "tulpor-js-client-"));
const { child, url } = await startServer(serverBinary, join(dataDir, "data"));
try {
  const accounts = JSON.parse(readFileSync(join(dataDir, "data", "demo-accounts.json"), "utf8"));
  const doctor = accounts.find((a) => a.role === "doctor");
  const storage = memoryStorage();
  const client = createClient(url, "tulpor-local-publishable-key", {
    auth: {
      storageKey: "tulpor.auth",
      storage,
      persistSession: true,
      autoRefreshToken: false,
      detectSessionInUrl: false,
      flowType: "implicit",
    },
  });

  const wrong = await client.auth.signInWithPassword({ email: doctor.email, password: "nope" });
  assert.equal(wrong.error?.message, "Email yoki parol noto‘g‘ri");
  assert.equal(wrong.error?.code, "invalid_credentials");
  assert.equal(wrong.error?.status, 400);

  const signedIn = await client.auth.signInWithPassword({
    email: doctor.email,
    password: doctor.password,
  });
  assert.equal(signedIn.error, null);
  const session = signedIn.data.session;
  assert.equal(session.user.email, doctor.email);
  assert.equal(session.user.app_metadata.role, "doctor");
  assert.ok(session.user.app_metadata.clinic_id);
  assert.ok(storage.items.has("tulpor.auth"), "the session is stored under tulpor.auth");

  const user = await client.auth.getUser();
  assert.equal(user.error, null);
  assert.equal(user.data.user.id, session.user.id);

  const refreshed = await client.auth.refreshSession();
  assert.equal(refreshed.error, null);
  assert.notEqual(refreshed.data.session.refresh_token, session.refresh_token);
  assert.equal(refreshed.data.session.user.id, session.user.id);

  // The clinic API accepts the client's access token.
  const me = await fetch(`${url}/api/v1/auth/me`, {
    headers: { Authorization: `Bearer ${refreshed.data.session.access_token}` },
  });
  assert.equal(me.status, 200);
  assert.equal((await me.json()).role, "doctor");

  // Guessing: after five wrong passwords the account waits, and the client hands over the
  // server's own message (the sign-in page shows it), the status and the code.
  const nurse = accounts.find((a) => a.role === "nurse");
  for (let i = 0; i < 5; i++) {
    const guess = await client.auth.signInWithPassword({ email: nurse.email, password: `guess ${i}` });
    assert.equal(guess.error?.status, 400);
  }
  const locked = await client.auth.signInWithPassword({ email: nurse.email, password: nurse.password });
  assert.equal(locked.error?.status, 429);
  assert.equal(locked.error?.code, "over_request_rate_limit");
  assert.match(locked.error?.message ?? "", /^Juda ko‘p urinish\. \d+ soniyadan keyin qayta urinib ko‘ring\.$/);

  const out = await client.auth.signOut();
  assert.equal(out.error, null);
  assert.ok(!storage.items.has("tulpor.auth"), "sign-out clears the stored session");
  const after = await fetch(`${url}/api/v1/auth/me`, {
    headers: { Authorization: `Bearer ${refreshed.data.session.access_token}` },
  });
  assert.equal(after.status, 401);
  console.log("client session: ok");
} finally {
  child.kill("SIGTERM");
  dropDatabases();
  rmSync(dataDir, { recursive: true, force: true });
}
