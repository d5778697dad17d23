// The reception desk of the demo clinic, ready to take checkouts in a benchmark.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

// The body of a 2xx answer; anything else throws with what was asked.
export async function ok(response, what) {
  const r = await response;
  if (r.status < 200 || r.status >= 300) throw new Error(`${what}: ${r.status} ${JSON.stringify(r.body)}`);
  return r.body;
}

// The first demo operator opens the reception shift with its PIN, as the receptionist `token`.
export async function openDemoShift(api, dataDir, token) {
  const demo = JSON.parse(readFileSync(join(dataDir, 'demo-accounts.json'), 'utf8'));
  const desk = demo.find((entry) => typeof entry.operator === 'string');
  const operators = await ok(api.request('GET', '/api/v1/shift-operators', { token }), 'shift operators');
  const operator = operators.find((o) => o.full_name === desk.operator);
  await ok(
    api.request('POST', '/api/v1/shifts/open', { token, body: { operator_id: operator.id, pin: desk.pin } }),
    'open shift',
  );
}
