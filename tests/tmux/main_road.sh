#!/bin/bash
# The interactive road in a real terminal (tmux) on a fresh default
# installation: the operator logs in (the first password is stored), picks
# a year, walks down a territory and a district to an МО, reads its
# statements, goes back up with Esc and leaves with the exit question.
# A second start asks for the stored password and refuses a wrong one.
# Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: main_road.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: main_road.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-road
source "$(dirname "$0")/lib.sh"

start() {
  tm kill-session -t show >/dev/null 2>&1
  tm new-session -d -s show -x 80 -y 25 \
    "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 HOME='$work/home' LORGIS_HOME='$work/install' '$program'; echo \"exit=\$?\"; sleep 600"
}

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
mkdir -p "$work/home"

start
wait_for "Выбор оператора"
wait_for "2Добавит"
key Enter
wait_for "Введите пароль"
key -l "secret7"
wait_for "*******"
screen | grep -qF "secret7" && fail "the password is shown"
key Enter
wait_for "ваш пароль сохранен."
key Enter
wait_for "Выберите год кл. ENTER"
# The previous year (above the current one) has statements for every
# month.
key Up
key Enter
wait_for "Города и районы области - $(( $(date +%Y) - 1 ))год"
wait_for "7ПоискМО"
key Enter
wait_for "Центральный район"
key Down
key Enter
wait_for "Городская поликлиника"
wait_for "6Справки"
key Enter
wait_for "выбери место посещений"
key Enter
wait_for "4Место  5Месяц"
key F5
wait_for "Январь"
key Home
key Enter
wait_for "Профиль врача"
wait_for "Терапевт участковый"
# Back up: views, МО list, districts, territories, then the question.
key Escape
wait_for "6Справки"
key Escape
wait_for "Центральный район"
key Escape
wait_for "Города и районы области"
key Escape
wait_for "Подтвердите выход из программы ?"
key Enter
wait_for "exit=0"
grep -rqF "secret7" "$work/install" && fail "the password is stored in clear"

# The second start asks for the stored password: a wrong one is refused.
start
wait_for "Выбор оператора"
key Enter
wait_for "Введите пароль"
key -l "wrong"
key Enter
wait_for "неверно ввели пароль."
# "Нет": back to the operator list; Esc and "Да" leave.
key Left
key Enter
wait_for "Выбор оператора"
key Escape
wait_for "Подтвердите выход из программы ?"
key Enter
wait_for "exit=0"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the interactive road works in a real terminal"
