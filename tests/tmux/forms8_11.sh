#!/bin/bash
# Forms 8 and 11 in a real terminal (tmux) on a fresh default installation:
# its archived year (both are reports of the years before 2012 and 2013),
# the МО list of the northern territory, its district hospital, F6 and
# "~1.Расчет по методике по ЛПУ(тер-рии)", the dialog (the month before the
# current one, the kind of care turned to the hospital), "Создание" and the
# hospital's calculation with its treated patients; Esc; the medical centre
# gets a dental norm of 8 units for January in its month plans (F5), then F6
# and "~4.Справка об оплате стоматологии" for the first quarter shows its
# row with the quarter's planned units (8 and the 20 of February and March)
# and its dental units; Esc back to the exit.
# Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: forms8_11.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: forms8_11.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-forms8-11
source "$(dirname "$0")/lib.sh"

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
mkdir -p "$work/home"
start_program

first_login_archived_year
to_north_mo_list
key F6
wait_for "1.Расчет по методике по ЛПУ(тер-рии)"
key 1
wait_for "Создание"
# Down to the selection, Down to the kind of care: Space turns it to the
# hospital; Up wraps to "Создание".
key Down
key Down
key Space
wait_for "стационар"
key Up
key Up
key Up
key Enter
wait_for "суммы финансирования стац"
# The МО's row (its name wrapped) with its plan-task, federal norm and
# treated patients.
wait_for "│ГБУЗ \"Северная централь- │"
wait_for_match "│ГБУЗ \"Северная централь- │ *7│ *5│ *[1-9][0-9]*│"
screen | grep -qF "Нет данных по выбранным критериям!" && fail "the no-data answer instead of the calculation"
key Escape
wait_for "6Справки"
# The month plans of the medical centre (F5, the second item): January's
# dental norm of 8 units, typed into its cell.
key Down
key F5
wait_for "Пол-ка. Мес.план-задания,норматив по УЕТ и удел.вес проф.осмотров"
key Down
key Enter
wait_for "Норматив"
for _ in 1 2 3 4 5 6; do key Right; done
key -l "8"
key Enter
wait_for "8.00║"
key Escape
wait_for "Пол-ка. Мес.план-задания,норматив по УЕТ и удел.вес проф.осмотров"
key Escape
wait_for "6Справки"
key F6
wait_for "4.Справка об оплате стоматологии"
key 4
wait_for "Создание"
# Space takes the first quarter; Up wraps to "Создание".
key Space
wait_for "1-й Квартал"
key Up
key Enter
# The МО's row (its name wrapped) with its planned and its actual units.
wait_for "Справка об оплате стоматологии ООО \"Медицинский центр Здоровье\""
wait_for "│ООО \"Медицинский центр   │"
wait_for_match "│ООО \"Медицинский центр   │ *48\.00│ *[1-9][0-9]*\.[0-9][0-9]│"
key Escape
leave_from_north_mo_list

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "forms 8 and 11 are made from the МО list of the archived year in a real terminal"
