#!/bin/bash
# Esc in the record loop of F7, in a real terminal (tmux): the program is
# started in the import folder; a generated polyclinic file of a few
# thousand records of an МО is chosen there; Esc pressed while "Проверка
# файла перс.учета" runs asks "Завершить контроль ведомости ?", and "Да"
# ends the import: back at the statement views, no acceptance question was
# ever shown, the month keeps its demo row. The working copy was made in
# the program folder, nothing beside the chosen file. Exit 77 (skipped)
# when tmux is not installed.
set -u
program=${1:?usage: statement_import_esc.sh lorgis lorgis-setup lorgis-gen}
setup=${2:?}
gen=${3:?}
sock_name=lorgis-f7esc
source "$(dirname "$0")/lib.sh"

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
mkdir -p "$work/home"
year=$(( $(date +%Y) - 1 ))
yymm="${year:2:2}01"
imports="$work/install/IMPORT"
# Only the generated file (and its companion) in the import folder. The
# file is long enough for the check to be still running when Esc comes.
rm -f "$imports/"*
"$gen" --install "$work/install" --period "${year}01" --mo 102 --kind polyclinic --records 8000 --seed 5 >/dev/null ||
  { echo "FAIL: lorgis-gen"; exit 1; }
ls -A "$imports" >"$work/imports-before.txt"
start_program "$imports"
# Everything the program draws is kept: a window shown for a moment and
# gone again is still found there.
tm pipe-pane -t "$session" -o "cat >>'$work/pane.log'"

first_login_previous_year
to_district_mo_list
key Enter
wait_for "выбери место посещений"
key Enter
wait_for "4Место  5Месяц"
key F5
wait_for "Январь"
key Home
key Enter
wait_for "Январь   ${year}г."
wait_for "Терапевт участковый"
key F7
wait_for "Выбери файл"
key Down
wait_for "n102${yymm}.dbf"
key Enter
wait_for "Проверка файла перс.учета"
# The loop never waits for a key, so `key` (which waits until the program
# is idle) cannot send this one: it goes at once, as a user types it.
tm send-keys -t "$session" Escape
wait_for "Завершить контроль ведомости ?"
key Enter
# "Да": the question and the progress window close, the views wait for a
# key again.
wait_gone "Завершить контроль ведомости ?"
wait_gone "Проверка файла перс.учета"
settle
shown=$(screen)
grep -qF "Январь   ${year}г." <<<"$shown" || fail "not back at the statement views"
grep -qF "Терапевт участковый" <<<"$shown" || fail "the month lost its demo row"
grep -qaF "Завершить контроль" "$work/pane.log" || fail "the pane's log holds nothing the program drew"
grep -qaF "Принять" "$work/pane.log" && fail "the acceptance was asked after the import was ended"
grep -qaF "Протокол приема данных" "$work/pane.log" && fail "a statement was shown after the import was ended"
[ -f "$work/install/N102${yymm}.DBF" ] || fail "no working copy in the program folder"
ls -A "$imports" | diff "$work/imports-before.txt" - >/dev/null || {
  fail "the import folder changed"
  ls -A "$imports" | sed 's/^/  | /'
}
leave_from_statements

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "Esc in the record loop of F7 asks, and Да ends the import with nothing accepted"
