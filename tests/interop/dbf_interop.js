// Tables written by our engine must read the same in dbffile, and tables
// dbffile writes must read the same in our engine. Code page 866 throughout.
// Usage: node dbf_interop.js <path of dbf_interop_tool>
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { DBFFile, DELETED } = require('dbffile');

const tool = process.argv[2];

function longMemo() {
  let s = 'Примечание к записи\r\n';
  for (let i = 0; i < 40; ++i) s += `строка ${i}; `;
  return s;
}

async function oursReadByThem(dir) {
  const file = path.join(dir, 'OURS.DBF');
  execFileSync(tool, ['write', file]);
  const dbf = await DBFFile.open(file, { encoding: 'cp866', includeDeletedRecords: true });
  assert.deepEqual(
    dbf.fields.map((f) => [f.name, f.type, f.size, f.decimalPlaces]),
    [['NAME', 'C', 20, 0], ['SUM', 'N', 10, 2], ['BORN', 'D', 8, 0], ['ALIVE', 'L', 1, 0], ['NOTE', 'M', 10, 0]]);
  assert.equal(dbf.recordCount, 3);
  const rows = await dbf.readRecords();
  const plain = rows.map((r) => ({
    NAME: r.NAME, SUM: r.SUM, BORN: r.BORN ? r.BORN.toISOString().slice(0, 10) : null,
    ALIVE: r.ALIVE, NOTE: r.NOTE, deleted: r[DELETED] === true,
  }));
  assert.deepEqual(plain, [
    { NAME: 'Иванов Иван', SUM: 1234.5, BORN: '2024-02-29', ALIVE: true, NOTE: longMemo(), deleted: false },
    { NAME: 'Петрова Анна', SUM: -0.75, BORN: null, ALIVE: false, NOTE: null, deleted: false },
    { NAME: 'Удалённый', SUM: 7, BORN: '1999-12-31', ALIVE: true, NOTE: 'коротко', deleted: true },
  ]);
}

async function theirsReadByUs(dir) {
  const file = path.join(dir, 'THEIRS.DBF');
  const dbf = await DBFFile.create(file, [
    { name: 'CODE', type: 'C', size: 12 },
    { name: 'QTY', type: 'N', size: 8, decimalPlaces: 2 },
    { name: 'DAY', type: 'D', size: 8 },
    { name: 'FLAG', type: 'L', size: 1 },
  ], { encoding: 'cp866' });
  await dbf.appendRecords([
    { CODE: 'Ёлка ЯЩИК', QTY: 12.5, DAY: new Date('2025-01-31'), FLAG: true },
    { CODE: '', QTY: -3, DAY: null, FLAG: false },
    { CODE: 'abc', QTY: 0.25, DAY: new Date('2000-02-29'), FLAG: false },
  ]);
  const out = execFileSync(tool, ['dump', file], { encoding: 'utf8' });
  assert.deepEqual(out.split('\n').filter((l) => l !== ''), [
    ' |Ёлка ЯЩИК|12.50|20250131|T',
    ' ||-3.00||F',
    ' |abc|0.25|20000229|F',
  ]);
}

(async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lorgis-interop-'));
  try {
    await oursReadByThem(dir);
    await theirsReadByUs(dir);
    console.log('dbf interop: ok');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
