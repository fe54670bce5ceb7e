#!/bin/bash
# The unattended run started like a scheduler starts it: no terminal, no
# standard input, no TERM. It must run, print its lines to standard output
# in UTF-8, append them to the dated log in code page 866, write the error
# file of a bad name, and end with exit code 0.
set -u
program=${1:?usage: no_terminal.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: no_terminal.sh path/to/lorgis path/to/lorgis-setup}
source "$(dirname "$0")/../common/cached_setup.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cached_setup "$setup" "$work/inst" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
out=$(env -i LORGIS_HOME="$work/inst" setsid "$program" A N101251 </dev/null 2>"$work/err")
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
want="  Некорректное имя файла перс.учета оказанной МП: имя файла должно состоять из 8 символов"
case "$out" in
  *"N101251.DBF"*"$want"*) ;;
  *) fail "standard output: '$out' (stderr: $(cat "$work/err"))" ;;
esac
log=$(ls "$work/inst/REPORT/"*.LOG 2>/dev/null | head -1)
[ -n "$log" ] || fail "no dated log"
if [ -n "$log" ]; then
  text=$(iconv -f CP866 -t UTF-8 "$log" | tr -d '\r')
  case "$text" in
    *"$want"*) ;;
    *) fail "log: '$text'" ;;
  esac
fi
errfile=$(iconv -f CP866 -t UTF-8 "$work/inst/REPORT/N101.TXT" | tr -d '\r')
case "$errfile" in
  *"N101251.DBF"*"Некорректное имя файла"*) ;;
  *) fail "error file: '$errfile'" ;;
esac

# A missing setup table is a plain console line, not a dialog dump.
mv "$work/inst/DAT/SETUP.DBF" "$work/setup.dbf"
out=$(env -i LORGIS_HOME="$work/inst" setsid "$program" A N1012502 </dev/null 2>&1)
code=$?
[ "$code" -eq 0 ] || fail "exit code $code without SETUP.DBF"
[ "$out" = "Нет файла $work/inst/DAT/SETUP.DBF Работа с программой невозможна!" ] || fail "no setup: '$out'"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "ok"
