#!/bin/sh
# Runs the DBF interoperability check against the npm package dbffile.
# Exit code 77 (skipped) when node or the package is not installed; the CI
# installs it with `npm ci --prefix tests/interop`.
here=$(dirname "$0")
if ! command -v node >/dev/null 2>&1; then
  echo "node not found: skipped"
  exit 77
fi
if [ ! -d "$here/node_modules/dbffile" ]; then
  echo "dbffile not installed (npm ci --prefix tests/interop): skipped"
  exit 77
fi
exec node "$here/dbf_interop.js" "$1"
