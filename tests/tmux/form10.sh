#!/bin/bash
# Form 10 in a real terminal (tmux) on a fresh default installation: the
# МО list of a district (its district hospital), F6 and "~3.Сводная справка об оплате мед.услуг",
# the dialog (Space takes the first quarter and turns the kind of care to
# the hospital, Up wraps to "Создание"), the questions answered with their
# defaults, the run with its month lines and its answer, back to the list.
# Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: form10.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: form10.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-form10
source "$(dirname "$0")/lib.sh"

"$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
mkdir -p "$work/home"
start_program

first_login_previous_year
key Enter
wait_for "Заречный район"
key Enter
wait_for "Заречная районная больница"
wait_for "6Справки"
key F6
wait_for "3.Сводная справка об оплате мед.услуг"
key 3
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
# The questions before gathering, each taken with its default, until the
# run ends: the district hospital has no paid stays in the first quarter
# of this installation, so the run names its title and says so, having
# shown each month it read.
for _ in $(seq 1 120); do
  if screen | grep -qF "Нет данных по выбранным критериям!"; then break; fi
  if screen | grep -qF "Запрос"; then key Enter; fi
  sleep 0.5
done
wait_for "Сводная справка об оплате мед.услуг по стационару"
wait_for "Нет данных по выбранным критериям!"
wait_for "Март"
key Enter
leave_from_zarechny_mo_list

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "form 10 is made from the МО list in a real terminal"
