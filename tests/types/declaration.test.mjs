// The page interface's TypeScript declaration: a typed use and the example
// update page compile with tsc in strict mode; every misuse in misuse.ts
// fails with exactly its own error on its own line; and the declaration's
// command map names exactly the requests the program opens to pages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const declaration = path.resolve(here, '../../types/orvik-shell.d.ts');
const config = path.join(here, 'tsconfig.json');
const misuse = path.join(here, 'misuse.ts');
const compilerDir = path.join(here, 'node_modules', 'typescript');

function typescript() {
  assert.ok(existsSync(compilerDir),
            `no TypeScript compiler in ${compilerDir}: run npm ci --prefix tests/types ` +
            '(./scripts/setup.sh does)');
  return createRequire(import.meta.url)(compilerDir);
}

test('a typed use and the example update page compile in strict mode', () => {
  typescript();
  const tsc = spawnSync(process.execPath, [path.join(compilerDir, 'bin', 'tsc'), '-p', config,
                                           '--pretty', 'false'],
                        { encoding: 'utf8', timeout: 120000 });
  assert.equal(tsc.error, undefined);
  assert.equal(tsc.stdout + tsc.stderr, '');
  assert.equal(tsc.status, 0);
});

test('each misuse fails with its own error, on its own line', () => {
  const ts = typescript();
  const parsed = ts.getParsedCommandLineOfConfigFile(config, {}, {
    ...ts.sys,
    onUnRecoverableConfigFileDiagnostic: (d) => assert.fail(ts.flattenDiagnosticMessageText(
        d.messageText, '\n')),
  });
  const program = ts.createProgram({ rootNames: [declaration, misuse], options: parsed.options });

  const found = new Map();
  for (const d of ts.getPreEmitDiagnostics(program)) {
    const text = ts.flattenDiagnosticMessageText(d.messageText, '\n');
    assert.ok(d.file && path.resolve(d.file.fileName) === misuse,
              `an error outside misuse.ts: ${d.file ? d.file.fileName : ''} ${text}`);
    const line = d.file.getLineAndCharacterOfPosition(d.start).line + 1;
    found.set(line, [...(found.get(line) || []), `TS${d.code}`].sort());
  }
  const expected = new Map();
  readFileSync(misuse, 'utf8').split('\n').forEach((text, i) => {
    const marker = /\/\/ error ((?:TS\d+ ?)+)$/.exec(text);
    if (marker) expected.set(i + 1, marker[1].trim().split(' ').sort());
  });
  assert.ok(expected.size >= 20, `only ${expected.size} marked misuses`);
  const byLine = (map) => Object.fromEntries([...map].sort((a, b) => a[0] - b[0]));
  assert.deepEqual(byLine(found), byLine(expected));
});

test('the command map names exactly the requests the program opens to pages', () => {
  const ts = typescript();
  const printer = process.env.ORVIK_OPEN_COMMANDS_PRINTER;
  assert.ok(printer, 'ORVIK_OPEN_COMMANDS_PRINTER is not set');
  const open = execFileSync(printer, { encoding: 'utf8', timeout: 30000 })
      .split('\n').filter(Boolean).sort();

  const source = ts.createSourceFile(declaration, readFileSync(declaration, 'utf8'),
                                     ts.ScriptTarget.Latest);
  let typed = null;
  const visit = (node) => {
    if (ts.isInterfaceDeclaration(node) && node.name.text === 'Commands') {
      typed = node.members.map((member) => member.name.text).sort();
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  assert.ok(typed, 'no interface Commands in the declaration');
  assert.ok(open.includes('orvik_update_install') && open.includes('event.listen'), open);
  assert.deepEqual(typed, open);
});
