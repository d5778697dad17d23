// What the server benchmarks share: starting tulpor-server on a free port with a data folder,
// stopping it, signing in, a keep-alive JSON client, and timing loops.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import { join } from 'node:path';

export const buildDir = process.env.TULPOR_BUILD_DIR ?? 'build';

// `binary`: another server build to start (a benchmark's reference build); this build's by default.
export function startServer(dataDir, extra = [], binary = `${buildDir}/bin/tulpor-server`) {
  const child = spawn(binary, ['--port', '0', '--data-dir', dataDir, ...extra], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  child.stderr.resume();
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/listening on http:\/\/[\d.]+:(\d+)/);
      if (m) resolve({ child, port: Number(m[1]) });
    });
    child.on('exit', (code) => reject(new Error(`tulpor-server exited with ${code}: ${out}`)));
  });
}

export function stopServer(server) {
  return new Promise((resolve) => {
    if (server.child.exitCode !== null) return resolve();
    server.child.on('exit', () => resolve());
    server.child.kill('SIGTERM');
  });
}

// A client over `sockets` kept-alive connections.
export function client(port, sockets = 1) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: sockets });
  const request = (method, path, { token, body } = {}) =>
    new Promise((resolve, reject) => {
      const payload = body === undefined ? undefined : JSON.stringify(body);
      const headers = { 'Content-Type': 'application/json' };
      if (token) headers.Authorization = `Bearer ${token}`;
      if (payload) headers['Content-Length'] = Buffer.byteLength(payload);
      const req = http.request({ host: '127.0.0.1', port, path, method, agent, headers }, (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (d) => (text += d));
        res.on('end', () => resolve({ status: res.statusCode, body: text ? JSON.parse(text) : null }));
      });
      req.on('error', reject);
      if (payload) req.write(payload);
      req.end();
    });
  return { request, close: () => agent.destroy() };
}

// The access token of the demo account of `role` (the server must have been started with --demo
// on this data folder once).
export async function signIn(api, dataDir, role) {
  const accounts = JSON.parse(readFileSync(join(dataDir, 'demo-accounts.json'), 'utf8'));
  const account = accounts.find((a) => a.role === role && a.email);
  const r = await api.request('POST', '/auth/v1/token?grant_type=password', {
    body: { email: account.email, password: account.password },
  });
  if (r.status !== 200) throw new Error(`sign-in as ${role} failed: ${JSON.stringify(r.body)}`);
  return r.body.access_token;
}

// Median seconds of `runs` sequential calls of `fn` (after `warmup` uncounted calls).
export async function medianSeconds(fn, runs, warmup = Math.ceil(runs / 10)) {
  for (let i = 0; i < warmup; i++) await fn();
  const times = [];
  for (let i = 0; i < runs; i++) {
    const t0 = process.hrtime.bigint();
    await fn();
    times.push(Number(process.hrtime.bigint() - t0) / 1e9);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}
