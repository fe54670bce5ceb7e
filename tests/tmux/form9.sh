#!/bin/bash
# Form 9 in a real terminal (tmux) on a 2010 installation: the default
# installation with year tables of 2010 made from the previous year's
# (form 9 is a report of the years before 2012), the МО list of a district,
# F6 and "~2.Справка об оплате мед.услуг", the dialog (Space takes the
# first quarter; the kind of care taken by Space on its field; Up wraps to
# "Создание"), the view of the МО, Esc back to the list.
# Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: form9.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: form9.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-form9
source "$(dirname "$0")/lib.sh"

make_2010_installation
start_program

first_login_previous_year
to_zarechny_mo_list
key F6
wait_for "2.Справка об оплате мед.услуг"
key 2
wait_for "Создание"
key Space
wait_for "1-й Квартал"
# Down to the selection, Down to the kind of care: Space turns it to the
# hospital and back.
key Down
key Down
key Space
wait_for "стационар"
key Space
wait_for "поликлиника"
key Up
key Up
key Up
key Enter
# The view of the МО: its title names the territory, the МО's row and its
# contracts' rows follow.
wait_for "Справка об оплате мед.услуг общ."
wait_for "больница\"(Приморская территория)"
wait_for "│ГБУЗ \"Заречная районная"
wait_for "│-АО \"Страховая компания"
key Escape
leave_from_zarechny_mo_list

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "form 9 is made from the МО list of a 2010 installation in a real terminal"
