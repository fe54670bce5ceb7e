#!/bin/bash
# Form 9 in a real terminal (tmux) on a fresh default installation: its
# archived year (form 9 is a report of the years before 2012), the МО list
# of the northern territory, its district hospital, F6 and
# "~2.Справка об оплате мед.услуг", the dialog (Space takes the first
# quarter; the kind of care turned to the hospital by Space on its field;
# Up wraps to "Создание"), the view of the МО with its treated patients,
# Esc back to the list; the polyclinic of the same quarter likewise.
# Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: form9.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: form9.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-form9
source "$(dirname "$0")/lib.sh"

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
mkdir -p "$work/home"
start_program

first_login_archived_year
to_north_mo_list
key F6
wait_for "2.Справка об оплате мед.услуг"
key 2
wait_for "Создание"
key Space
wait_for "1-й Квартал"
# Down to the selection, Down to the kind of care: Space turns it to the
# hospital.
key Down
key Down
key Space
wait_for "стационар"
key Up
key Up
key Up
key Enter
# The view of the МО: its title names the territory; the МО's row with its
# treated patients follows.
wait_for "Справка об оплате мед.услуг общ."
wait_for "больница\"(Северн"
wait_for_match "│ГБУЗ \"Северная централь- │ *[1-9][0-9]*│"
screen | grep -qF "Нет данных по выбранным критериям!" && fail "the no-data answer instead of the certificate"
key Escape
wait_for "6Справки"
# The polyclinic: the dialog keeps the quarter; Space turns the kind back.
# The МО's row with its sums and its contracts' rows.
key F6
wait_for "2.Справка об оплате мед.услуг"
key 2
wait_for "Создание"
key Down
key Down
key Space
wait_for "поликлиника"
key Up
key Up
key Up
key Enter
wait_for "Справка об оплате мед.услуг общ."
wait_for_match "│ГБУЗ \"Северная централь- │ *[1-9][0-9]*│"
wait_for "│-АО \"Страховая компания"
key Escape
leave_from_north_mo_list

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "form 9 is made from the МО list of the archived year in a real terminal"
