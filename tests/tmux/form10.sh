#!/bin/bash
# Form 10 in a real terminal (tmux) on a fresh default installation: the
# МО list of a district (its district hospital), F6 and "~3.Сводная справка об оплате мед.услуг",
# the dialog (Space takes the first quarter; the kind of care stays the
# polyclinic, whose day stays the hospital has; Up wraps to "Создание"),
# the questions answered with their defaults, the run with its month lines,
# the view of the МО with its sums, Esc back to the list.
# Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: form10.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: form10.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-form10
source "$(dirname "$0")/lib.sh"

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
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
key Up
key Enter
# The questions before gathering, each taken with its default, until the
# view of the МО comes: its heading, the МО's row and its contract's row
# with sums in roubles and kopecks.
for _ in $(seq 1 120); do
  if screen | grep -qF "│ГБУЗ \"Заречная районная"; then break; fi
  if screen | grep -qF "Запрос"; then key Enter; fi
  sleep 0.5
done
wait_for "Сводная справка об оплате мед.услуг по поликлинике"
wait_for "│ГБУЗ \"Заречная районная"
wait_for "│-АО \"Страховая компания"
wait_for_match "│ *[0-9]+\.[0-9]{2}│"
screen | grep -qF "Нет данных по выбранным критериям!" && fail "the no-data answer instead of the view"
key Escape
leave_from_zarechny_mo_list

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "form 10 is made from the МО list in a real terminal"
