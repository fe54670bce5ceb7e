#!/bin/bash
# F7 in the statement views of a real terminal (tmux): on a fresh default
# installation the operator opens the statements of an МО for January of
# the previous year, presses F7, chooses a file the generator made for that
# МО and month, answers "Да" to the acceptance question, and the views show
# the accepted month: the demo row is gone and the file's insurers have
# rows. Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: statement_import.sh lorgis lorgis-setup lorgis-gen}
setup=${2:?}
gen=${3:?}
sock_name=lorgis-f7
source "$(dirname "$0")/lib.sh"

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
mkdir -p "$work/home"
year=$(( $(date +%Y) - 1 ))
# Only the generated file (and its companion) in the import folder.
rm -f "$work/install/IMPORT/"*
"$gen" --install "$work/install" --period "${year}01" --mo 102 --kind polyclinic --records 30 --seed 5 >/dev/null ||
  { echo "FAIL: lorgis-gen"; exit 1; }
start_program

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
# The imported row of the month for the first insurer.
wait_for "Терапевт участковый"
key F7
wait_for "Выбери файл"
key Down
wait_for "n102${year:2:2}01.dbf"
key Enter
# The settlement statement of each record class is shown in the viewer
# before the acceptance question; each is left with Esc.
for _ in $(seq 1 600); do
  shown=$(screen)
  grep -qF "Принять файл перс.учета ?" <<<"$shown" && break
  if grep -qF "Протокол приема данных" <<<"$shown"; then
    key Escape
    sleep 0.3
  fi
  sleep 0.05
done
wait_for "Принять файл перс.учета ?"
key Enter
wait_for "7Прием"
# The demo row is replaced; the file's insurers have rows of their own.
wait_gone "Терапевт участковый"
key F6
wait_for "Справочник СМО"
screen > "$work/smo.txt"
# The fifth: АО "Страховая компания Приречье-Мед" (57), an insurer of the file.
for _ in 1 2 3 4; do key Down; done
key Enter
wait_for "Приречь"
# The title changes before the rows are drawn.
if ! wait_for_match "│ *[0-9]+│ +[0-9]+\.[0-9]{2}│ +[0-9]+\.[0-9]{2}│"; then
  echo "  no accepted rows shown for the insurer; the insurer list was:"
  sed 's/^/  | /' "$work/smo.txt"
fi
leave_from_statements

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "F7 imports and accepts a file from the statement views"
