// Serving the interface: requests per second of tulpor-server (entry page at a deep route and one
// script from the embedded table) against Python's static file server on the same app/dist,
// both driven by the same keep-alive client in this process. Prints the ratio server/reference.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const buildDir = process.env.TULPOR_BUILD_DIR ?? 'build';
const REQUESTS = 4000;
const CONCURRENCY = 8;

function start(cmd, args, readyPattern) {
  const child = spawn(cmd, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    let out = '';
    const onData = (d) => {
      out += d;
      const m = out.match(readyPattern);
      if (m) resolve({ child, port: Number(m[1]) });
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', onData);
    child.on('exit', (code) => reject(new Error(`${cmd} exited with ${code}: ${out}`)));
  });
}

async function run(port, paths) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: CONCURRENCY });
  let next = 0;
  const get = (path) =>
    new Promise((resolve, reject) => {
      http
        .get({ host: '127.0.0.1', port, path, agent }, (res) => {
          res.resume();
          res.on('end', () => (res.statusCode === 200 ? resolve() : reject(new Error(`${path}: ${res.statusCode}`))));
        })
        .on('error', reject);
    });
  const worker = async () => {
    while (next < REQUESTS) await get(paths[next++ % paths.length]);
  };
  const t0 = process.hrtime.bigint();
  await Promise.all(Array.from({ length: CONCURRENCY }, worker));
  const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
  agent.destroy();
  return REQUESTS / seconds;
}

const script = readdirSync('app/dist/assets').find((f) => f.endsWith('.js'));
const dataDir = mkdtempSync(join(tmpdir(), 'tulpor-bench-'));
const server = await start(`${buildDir}/bin/tulpor-server`, ['--port', '0', '--data-dir', dataDir], /listening on http:\/\/[\d.]+:(\d+)/);
const reference = await start('python3', ['-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', 'app/dist'], /port (\d+)/);
try {
  const ours = await run(server.port, ['/reception', `/assets/${script}`]);
  const theirs = await run(reference.port, ['/index.html', `/assets/${script}`]);
  console.log(`serve-interface: tulpor-server / python http.server requests per second = ${(ours / theirs).toFixed(2)}`);
} finally {
  server.child.kill('SIGTERM');
  reference.child.kill('SIGTERM');
  rmSync(dataDir, { recursive: true, force: true });
}
