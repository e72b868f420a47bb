#!/usr/bin/env node
// Parses every statement the tests recorded (one JSON line each: {"d": "tsql" | "plsql", "s": text})
// with its server's grammar, in one process, and fails naming those that do not parse.
'use strict';
const fs = require('fs');
const { antlr4tsSQL, SQLDialect, PredictionMode } = require('antlr4ts-sql');

const file = process.argv[2];
if (!file) {
  console.error('usage: check.js <statements.jsonl>');
  process.exit(2);
}
if (!fs.existsSync(file)) {
  console.error(`${file}: no statements were recorded (the flow tests did not run?)`);
  process.exit(1);
}

// ODBC parameter markers become the dialect's variables: @p1 (T-SQL) or :p1 (PL/SQL). Quoted texts,
// quoted names and comments are left alone.
function bindMarkers(sql, dialect) {
  let out = '';
  let n = 0;
  for (let i = 0; i < sql.length; ++i) {
    const c = sql[i];
    const close = c === "'" ? "'" : c === '"' ? '"' : c === '[' && dialect === 'tsql' ? ']' : null;
    if (close) {
      const end = sql.indexOf(close, i + 1);
      const stop = end < 0 ? sql.length : end + 1;
      out += sql.slice(i, stop);
      i = stop - 1;
    } else if (c === '-' && sql[i + 1] === '-') {
      const end = sql.indexOf('\n', i);
      const stop = end < 0 ? sql.length : end;
      out += sql.slice(i, stop);
      i = stop - 1;
    } else if (c === '?') {
      out += (dialect === 'tsql' ? '@p' : ':p') + ++n;
    } else {
      out += c;
    }
  }
  return out;
}

const parsers = { tsql: new antlr4tsSQL(SQLDialect.TSQL), plsql: new antlr4tsSQL(SQLDialect.PLSQL) };

// The first syntax error of a statement, or null when it parses whole. The fast SLL prediction
// first; only a statement it refuses is parsed again with full LL, which decides.
function firstError(dialect, sql) {
  const text = bindMarkers(sql, dialect);
  for (const mode of [PredictionMode.SLL, PredictionMode.LL]) {
    let error = null;
    const listener = {
      syntaxError: (_r, _o, line, col, msg) => {
        if (!error) error = `line ${line}:${col} ${msg.length > 160 ? msg.slice(0, 160) + '…' : msg}`;
      },
    };
    const p = parsers[dialect];
    const parser = p.getParser(p.getTokens(text, [listener]), [listener]);
    parser.interpreter.setPredictionMode(mode);
    p.getParseTree(parser);
    if (!error || mode === PredictionMode.LL) return error;
  }
  return null;
}

// Statements that differ only in their literals have one shape: one of them is parsed.
function shape(sql) {
  return sql.replace(/'(?:[^']|'')*'/g, "''").replace(/\b\d+(?:\.\d+)?\b/g, '0');
}

const seen = new Set();
const statements = [];
for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
  if (!line.trim()) continue;
  const { d, s } = JSON.parse(line);
  if (!parsers[d]) {
    console.error(`unknown dialect ${d}`);
    process.exit(2);
  }
  // The embedded file's own upgrade (SQLite's trigger syntax) is sent only to a SQLite file, never
  // to a server.
  if (d === 'tsql' && /^\s*CREATE TRIGGER IF NOT EXISTS /i.test(s)) continue;
  const key = d + '\u0000' + shape(s);
  if (seen.has(key)) continue;
  seen.add(key);
  statements.push({ d, s });
}
if (statements.length === 0) {
  console.error(`${file}: no statements were recorded`);
  process.exit(1);
}

const names = { tsql: 'T-SQL', plsql: 'PL/SQL' };
const count = { tsql: 0, plsql: 0 };
const failed = [];
for (const st of statements) {
  ++count[st.d];
  const error = firstError(st.d, st.s);
  if (error) failed.push({ ...st, error });
}
for (const f of failed) console.log(`does not parse as ${names[f.d]}: ${f.error}\n  ${f.s}\n`);
console.log(`${count.tsql} T-SQL and ${count.plsql} PL/SQL statements of distinct shape (literals aside)`);
console.log(`${statements.length - failed.length} parse, ${failed.length} do not`);
process.exit(failed.length ? 1 : 0);
