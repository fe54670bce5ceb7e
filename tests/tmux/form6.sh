#!/bin/bash
# Form 6 in a real terminal (tmux) on a fresh default installation: F8 of
# the territory list, the dialog of form 6, "Создание", its questions
# answered with their defaults, the menu of views, a view with its total,
# Esc back to the menu and to the list.
# Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: form6.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: form6.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-form6
source "$(dirname "$0")/lib.sh"

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
mkdir -p "$work/home"
start_program

first_login_previous_year
key F8
wait_for "Создание"
key Space
key Up
key Enter
# The questions before gathering, each taken with its default, until the
# menu of views comes.
for _ in $(seq 1 60); do
  if screen | grep -qF "Сводный отчет в разрезе"; then break; fi
  if screen | grep -qF "Запрос"; then key Enter; fi
  sleep 0.5
done
wait_for "Сводный отчет в разрезе"
key Enter
wait_for "( в разрезе "
wait_for "Всего по территории"
key Escape
wait_for "Сводный отчет в разрезе"
key Escape
wait_for "Города и районы области"
leave_from_territories

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "form 6 is made from the report dialog in a real terminal"
