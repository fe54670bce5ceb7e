#!/bin/bash
# Form 4 in a real terminal (tmux) on a fresh default installation: F9 of
# the territory list, the dialog of form 4, "Создание", its questions
# answered with their defaults: the viewer shows the form's title, the
# polyclinic's heading, the day hospital of the territory's statements and
# the polyclinic's footer.
# Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: form4.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: form4.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-form4
source "$(dirname "$0")/lib.sh"

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
mkdir -p "$work/home"
start_program

first_login_previous_year
key F9
wait_for "Создание"
key Space
key Up
key Enter
for _ in 1 2 3 4 5; do
  sleep 1
  if screen | grep -q "Да"; then key Enter; fi
done
wait_for "Итоги за период"
wait_for "П О Л И К Л И Н И К А"
wait_for "Стационар в поликлинике"
wait_for "-------------ВСЕГО по поликлинике------------"
key Escape
wait_for "Города и районы области"
leave_from_territories

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "form 4 is made from the report dialog in a real terminal"
