// Health round trips while someone guesses passwords (and sends a 5 000-character patient
// search, or holds half-sent requests open): how much slower a bare request gets beside that load. Figures are ratios against the
// same round trips on an idle server in the same run.
import { mkdtempSync, rmSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { client, medianSeconds, signIn, startServer, stopServer } from './lib/server.mjs';

const HEALTH_RUNS = 200;
const LOOPS = 6;
const SLOW_CLIENTS = 24; // more than the server's pool has threads

// One loop of wrong-password sign-ins on its own kept-alive connection until `stop.done`; each
// attempt may claim its own client address (believed only behind --trusted-proxy).
async function guessLoop(port, loop, stop, counts, spreadAddresses) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  let i = 0;
  while (!stop.done) {
    i += 1;
    const payload = JSON.stringify({ email: `guess${loop}-${i}@example.uz`, password: 'wrong password' });
    const headers = { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(payload) };
    if (spreadAddresses) headers['X-Forwarded-For'] = `198.18.${loop}.${i % 250}`;
    const status = await new Promise((resolve, reject) => {
      const req = http.request(
        { host: '127.0.0.1', port, path: '/auth/v1/token?grant_type=password', method: 'POST', agent, headers },
        (res) => {
          res.resume();
          res.on('end', () => resolve(res.statusCode));
        },
      );
      req.on('error', reject);
      req.end(payload);
    });
    counts[status] = (counts[status] ?? 0) + 1;
  }
  agent.destroy();
}

async function searchLoop(api, token, stop, counts) {
  const q = encodeURIComponent('a'.repeat(5000));
  while (!stop.done) {
    const r = await api.request('GET', `/api/v1/patients?q=${q}`, { token });
    counts[r.status] = (counts[r.status] ?? 0) + 1;
  }
}

// The median health round trip while `loops` run beside it.
async function healthBeside(health, loops) {
  const stop = { done: false };
  const running = loops.map((start) => start(stop));
  await new Promise((r) => setTimeout(r, 300)); // let the load build up
  const seconds = await medianSeconds(() => health.request('GET', '/api/v1/health'), HEALTH_RUNS);
  stop.done = true;
  await Promise.all(running);
  return seconds;
}

// Connections that send half a request and then nothing, held open until `stop.done`: slow
// clients, which must not hold the server's threads.
async function halfSentRequests(port, n, stop) {
  const sockets = await Promise.all(
    Array.from({ length: n }, () => new Promise((resolve, reject) => {
      const socket = net.connect(port, '127.0.0.1', () => {
        socket.write('POST /api/v1/health HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{');
        resolve(socket);
      });
      socket.on('error', reject);
    })),
  );
  while (!stop.done) await new Promise((r) => setTimeout(r, 50));
  for (const socket of sockets) socket.destroy();
}

function describe(counts) {
  return Object.entries(counts)
    .map(([status, n]) => `${n}× ${status}`)
    .join(', ');
}

async function main() {
  const dir = mkdtempSync(join(tmpdir(), 'tulpor-bench-signin-'));
  const data = join(dir, 'data');
  // Behind a "proxy" on loopback, so each guess can claim another address: every guess is hashed
  // (the throttle by address does not stop a spread-out attack; the pool has to hold).
  const server = await startServer(data, ['--demo', '--trusted-proxy', '127.0.0.1']);
  try {
    const health = client(server.port);
    const api = client(server.port, 2);
    const token = await signIn(api, data, 'receptionist');
    const idle = await medianSeconds(() => health.request('GET', '/api/v1/health'), HEALTH_RUNS);

    const spread = {};
    const underSpread = await healthBeside(
      health,
      Array.from({ length: LOOPS }, (_, loop) => (stop) => guessLoop(server.port, loop, stop, spread, true)),
    );
    const single = {};
    const underSingle = await healthBeside(
      health,
      Array.from({ length: LOOPS }, (_, loop) => (stop) => guessLoop(server.port, loop, stop, single, false)),
    );
    const search = {};
    const underSearch = await healthBeside(health, [(stop) => searchLoop(api, token, stop, search)]);
    const mixed = {};
    const underMixed = await healthBeside(health, [
      ...Array.from({ length: LOOPS }, (_, loop) => (stop) => guessLoop(server.port, loop + 100, stop, mixed, true)),
      (stop) => searchLoop(api, token, stop, mixed),
    ]);

    const underSlow = await healthBeside(health, [(stop) => halfSentRequests(server.port, SLOW_CLIENTS, stop)]);

    console.log(`health round trip beside ${LOOPS} guessing loops, spread addresses / idle: ${(underSpread / idle).toFixed(2)}  (${describe(spread)})`);
    console.log(`health round trip beside ${LOOPS} guessing loops, one address / idle: ${(underSingle / idle).toFixed(2)}  (${describe(single)})`);
    console.log(`health round trip beside a 5 000-character patient search loop / idle: ${(underSearch / idle).toFixed(2)}  (${describe(search)})`);
    console.log(`health round trip beside both / idle: ${(underMixed / idle).toFixed(2)}  (${describe(mixed)})`);
    console.log(`health round trip beside ${SLOW_CLIENTS} half-sent requests / idle: ${(underSlow / idle).toFixed(2)}`);
    health.close();
    api.close();
  } finally {
    await stopServer(server);
    rmSync(dir, { recursive: true, force: true });
  }
}

await main();
