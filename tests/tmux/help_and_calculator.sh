#!/bin/bash
# The help and the calculator in a real terminal (tmux) on a fresh default
# installation: F1 on the year menu shows the text of its topic, Esc closes
# it; Alt-F2 opens the calculator, 2+3= shows 5.00, Esc closes it; after
# the program ends the user's calculator state holds its 600 bytes.
# Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: help_and_calculator.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: help_and_calculator.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-help
source "$(dirname "$0")/lib.sh"

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
mkdir -p "$work/home"
start_program
wait_for "Выбор оператора"
key Enter
wait_for "Введите пароль"
key -l "secret7"
key Enter
wait_for "ваш пароль сохранен."
key Enter
wait_for "Выберите год кл. ENTER"

key F1
wait_for "Помощь"
wait_for "ВЫБОР ГОДА РАБОТЫ"
wait_for "9Пpедыд."
key Escape
wait_for "Выберите год кл. ENTER"
# The help window goes.
wait_gone "ВЫБОР ГОДА РАБОТЫ"

key M-F2
wait_for "Калькулятоp"
key -l "2+3="
wait_for "5.00"
key Escape
wait_for "Выберите год кл. ENTER"
# The calculator goes.
wait_gone "Калькулятоp"

# Esc on the year menu ends the program.
key Escape
wait_for "exit=0"
state="$work/home/.config/lorgis/tarvo.set"
if [ ! -f "$state" ]; then
  fail "no calculator state at $state"
elif [ "$(stat -c %s "$state")" != 600 ]; then
  fail "the calculator state holds $(stat -c %s "$state") bytes"
fi
[ -f "$work/install/tarvo.hlp" ] || fail "the installation has no help file"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "help and calculator work in a real terminal"
