#!/bin/bash
# The report dialog in a real terminal (tmux) on a fresh default
# installation: F5 of the territory list, item 1, "Создать", the dialog of
# form 1 with the first quarter, "Создание": the viewer shows the report;
# then Ctrl+F8, the dialog of form 12, "Создание", a view of the volumes.
# Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: report_dialog.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: report_dialog.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-report
source "$(dirname "$0")/lib.sh"

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
mkdir -p "$work/home"
start_program

first_login_previous_year
key F5
wait_for "Средняя стоимость 1-го посещения по территориям"
key Enter
wait_for "Нет документа для просмотра !"
key Enter
wait_for "Средняя стоимость по территории"
wait_for "Создание"
key Space
key Up
key Enter
wait_for "2Создать"
wait_for "ИТОГО :"
key Escape
wait_for "Города и районы области"

key C-F8
wait_for "Объемы"
wait_for "Создание"
key Space
key Up
key Enter
wait_for "Объемы в разрезе МО, догов.СМО"
key Enter
wait_for "ИТОГО :"
key Escape
wait_for "Объемы в разрезе догов.СМО, МО"
key Escape
wait_for "Города и районы области"
leave_from_territories

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "forms 1 and 12 are made from the report dialog in a real terminal"
