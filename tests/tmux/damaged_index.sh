#!/bin/bash
# A missing or damaged index at start-up in a real terminal (tmux): the
# run-time error box in the system's words with its buttons; "Создать"
# rebuilds only that index and the program goes on; "Завершить" ends with
# exit code 1, the log in the current folder and its copy on the error
# stream in UTF-8 once the terminal is back.
# Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: damaged_index.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: damaged_index.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-damaged
source "$(dirname "$0")/lib.sh"

start() {
  tm kill-session -t show >/dev/null 2>&1
  tm new-session -d -s show -x 80 -y 25 \
    "cd '$work/cwd' && env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 HOME='$work/home' LORGIS_HOME='$work/install' '$program' 2>'$work/stderr'; echo \"exit=\$?\"; sleep 600"
}
no_text() {
  screen | grep -qF -- "$1" && fail "'$1' is on the screen"
}

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
mkdir -p "$work/home" "$work/cwd"
dat="$work/install/DAT"
first_index=$(cksum <"$dat/LPU1.ntx")

# 1. The second index of LPU is missing: end, retry or create.
rm "$dat/LPU2.ntx"
start
wait_for "Ошибка Велмор:"
wait_for "LPU2.NTX' ( Код DBFNTX/1001 )"
wait_for "Код ошибки DOS = 2"
wait_for "'Файл не найден'"
wait_for "Завершить"
wait_for "Повтоpить"
wait_for "►Создать◄"
no_text "No such file"
key Enter
wait_for "Выбор оператора"
[ -s "$dat/LPU2.ntx" ] || fail "LPU2.ntx was not rebuilt"
[ "$(cksum <"$dat/LPU1.ntx")" = "$first_index" ] || fail "LPU1.ntx was rebuilt too"
key Escape
wait_for "Подтвердите выход из программы ?"
key Enter
wait_for "exit=0"

# 2. The index is garbage: no retry; ending writes the log and exits with 1.
head -c 3000 /dev/zero | tr '\0' 'x' >"$dat/LPU2.ntx"
start
wait_for "'Повреждение данных"
wait_for "►Создать◄"
no_text "Повтоpить"
no_text "damaged"
key Escape
wait_for "exit=1"
[ -f "$work/cwd/hb_err.txt" ] || fail "no hb_err.txt in the current folder"
grep -qF "Ошибка Велмор:" "$work/stderr" || fail "no UTF-8 copy of the log on the error stream: $(cat "$work/stderr")"
iconv -f CP866 -t UTF-8 "$work/cwd/hb_err.txt" 2>/dev/null | grep -qF "'Повреждение данных" ||
  fail "the log does not hold the message"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "damaged indexes reach the error handler"
