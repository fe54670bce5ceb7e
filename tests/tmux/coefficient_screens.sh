#!/bin/bash
# The coefficient screens in a real terminal (tmux) on a fresh default
# installation: F2 in the territory list opens the tariff coefficients of
# every МО with their months, Esc goes back to the list.
# Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: coefficient_screens.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: coefficient_screens.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-koef
source "$(dirname "$0")/lib.sh"

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
mkdir -p "$work/home"
start_program

first_login_previous_year
key F2
wait_for "Коэффициенты на тариф"
wait_for "Все ЛПУ (кроме исключений)"
wait_for "Декабрь"
key Escape
wait_for "Города и районы области"
leave_from_territories

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the coefficient screens open from the territory list in a real terminal"
