// The browser build's game under node: ten minutes of the built-in player, headless, and the
// bookkeeping of its report.
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = fileURLToPath(new URL('../..', import.meta.url));
const build = resolve(root, process.env.PETSHOP_WEB_BUILD || 'build/web');

test('600 s of headless autoplay keep the books straight', () => {
  const dir = mkdtempSync(join(tmpdir(), 'petshop-web-'));
  try {
    // The game sees the host's files under /host (the page's pre-run step mounts them).
    const run = spawnSync(process.execPath, ['--no-experimental-fetch', 'petshop.js',
      '--headless', '--autoplay', '--offline', '--seconds', '600',
      '--data-dir', `/host${dir}/data`, '--report', `/host${dir}/report.json`],
    { cwd: build, encoding: 'utf8', maxBuffer: 64 << 20 });
    assert.equal(run.status, 0, `petshop.js exited with ${run.status}:\n${run.stderr.slice(-2000)}`);
    const report = JSON.parse(readFileSync(join(dir, 'report.json'), 'utf8'));
    assert.ok(Math.abs(report.sim_seconds - 600) < 0.1, `simulated ${report.sim_seconds} s`);
    assert.deepEqual(report.invariant_problems, []);
    assert.ok(report.invariant_checks > 0, 'the bookkeeping was never checked');
    assert.equal(report.tutorial, 'done');
    assert.ok(report.pets_sold > 0, 'no pet was sold');
    assert.ok(report.autosaves > 0, 'nothing was saved');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
