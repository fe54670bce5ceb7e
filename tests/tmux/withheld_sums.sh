#!/bin/bash
# The withheld sums in a real terminal (tmux) on a fresh default
# installation: the МО list of a district, F5 and the withheld-sums item,
# its type and month, F2 adds a row whose sum is typed in the form, the sum
# is edited in its cell, Esc goes back to the plan menu and the list.
# Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: withheld_sums.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: withheld_sums.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-sums
source "$(dirname "$0")/lib.sh"

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
mkdir -p "$work/home"
start_program

first_login_previous_year
to_district_mo_list
wait_for "6Справки"
key F5
wait_for "Снятие по пр.№36 по СМО и долг пред.периода ФД"
# The menu opens on its first item; up from it, past the last item (not
# offered this year), is this one.
key Up
key Up
key Enter
wait_for "МП за искл. МП сверх БП ОМС"
key Enter
wait_for "Декабрь"
key Home
key Enter
wait_for "2Добавит3Удалить4Редакт 5ЗакрВво"
wait_for "Январь"
key F2
wait_for "Суммы на снятие"
wait_for "Снятие по пр.№36"
key Down
key Down
key Down
key Down
key C-y
key -l "1234.5"
key F10
wait_for "1234.50"
key Right
key Right
key Right
key -l "99"
key Enter
wait_for "99.00"
# The cell edit replaced the sum (the totals follow a moment later).
wait_gone "1234.50"
key Escape
wait_for "Снятие по пр.№36 по СМО и долг пред.периода ФД"
leave_from_statements

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the withheld sums are entered and edited in a real terminal"
