#!/bin/bash
# The МО month report in a real terminal (tmux): on a fresh default
# installation the statements of an МО for January of the previous year,
# F8, the dialog "Отчет", "Создание": the viewer shows "Отчет по МО : "
# with the МО's name; Esc brings the statement views back and no report
# file remains. Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: month_report.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: month_report.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-month-report
source "$(dirname "$0")/lib.sh"

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
mkdir -p "$work/home"
year=$(( $(date +%Y) - 1 ))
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
wait_for "Терапевт участковый"
key F8
wait_for "Создание"
wait_for "Финансирование"
key Up
key Enter
wait_for "Отчет по МО : "
key Escape
wait_for "4Место  5Месяц"
sleep 0.5
if find "$work" -iname 'SVOD*.TXT' | grep -q .; then fail "a report file remains"; fi
leave_from_statements

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "F8 makes the МО month report from the statement views"
