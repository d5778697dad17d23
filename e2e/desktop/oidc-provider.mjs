// A stand-in OpenID provider for the desktop sign-in test, on a free loopback port:
//   GET  /authorize  consents at once for the configured person: back to redirect_uri with a code
//   POST /token      the code's ID token (RS256, this run's key), bound to the authorize nonce
//   GET  /jwks       the key
// Usage: node oidc-provider.mjs DIR NAME — the person's e-mail is read from DIR/email when a token
// is issued; writes DIR/port when listening, and appends one line per request to
// DIR/requests.log.
import { createServer } from "node:http";
import { generateKeyPairSync, randomBytes, createSign } from "node:crypto";
import { appendFileSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [dir, name] = process.argv.slice(2);
const ISSUER = "https://issuer.stand-in.test";
const { privateKey, publicKey } = generateKeyPairSync("rsa", { modulusLength: 2048 });
const jwk = { ...publicKey.export({ format: "jwk" }), kid: "k1", use: "sig", alg: "RS256" };
const codes = new Map();

const b64url = (value) => Buffer.from(value).toString("base64url");

function idToken(clientId, nonce) {
  const now = Math.floor(Date.now() / 1000);
  const email = readFileSync(join(dir, "email"), "utf8").trim();
  const head = b64url(JSON.stringify({ alg: "RS256", kid: "k1", typ: "JWT" }));
  const body = b64url(
    JSON.stringify({ iss: ISSUER, aud: clientId, sub: "stand-in-1", email, email_verified: true, name, iat: now, exp: now + 600, nonce }),
  );
  const signer = createSign("RSA-SHA256");
  signer.update(`${head}.${body}`);
  return `${head}.${body}.${signer.sign(privateKey).toString("base64url")}`;
}

function readBody(req) {
  return new Promise((resolve) => {
    let text = "";
    req.on("data", (chunk) => (text += chunk));
    req.on("end", () => resolve(text));
  });
}

const server = createServer(async (req, res) => {
  const url = new URL(req.url, "http://127.0.0.1");
  appendFileSync(join(dir, "requests.log"), `${req.method} ${url.pathname}\n`);
  if (req.method === "GET" && url.pathname === "/authorize") {
    const code = randomBytes(12).toString("hex");
    codes.set(code, { clientId: url.searchParams.get("client_id"), nonce: url.searchParams.get("nonce") });
    const back = new URL(url.searchParams.get("redirect_uri"));
    back.searchParams.set("code", code);
    back.searchParams.set("state", url.searchParams.get("state") ?? "");
    res.writeHead(302, { Location: back.toString() }).end();
    return;
  }
  if (req.method === "POST" && url.pathname === "/token") {
    const form = new URLSearchParams(await readBody(req));
    const grant = codes.get(form.get("code") ?? "");
    codes.delete(form.get("code") ?? "");
    if (!grant || form.get("client_secret") !== "stand-in-secret") {
      res.writeHead(400, { "Content-Type": "application/json" }).end('{"error":"invalid_grant"}');
      return;
    }
    res.writeHead(200, { "Content-Type": "application/json" });
    res.end(JSON.stringify({ access_token: "provider-access", token_type: "Bearer", id_token: idToken(grant.clientId, grant.nonce) }));
    return;
  }
  if (req.method === "GET" && url.pathname === "/jwks") {
    res.writeHead(200, { "Content-Type": "application/json" }).end(JSON.stringify({ keys: [jwk] }));
    return;
  }
  res.writeHead(404).end();
});
server.listen(0, "127.0.0.1", () => writeFileSync(join(dir, "port"), String(server.address().port)));
