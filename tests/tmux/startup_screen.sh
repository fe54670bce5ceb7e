#!/bin/bash
# The program started on a fresh default installation in a real terminal
# (tmux) reaches its first screen with the title row, and Esc ends it.
# Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: startup_screen.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: startup_screen.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-start
source "$(dirname "$0")/lib.sh"

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
tm new-session -d -s show -x 80 -y 25 \
  "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 HOME='$work/home' LORGIS_HOME='$work/install' '$program'; echo \"exit=\$?\"; sleep 600"
wait_for "Лоргис"
wait_for "v.25.01"
wait_for "0Выход"
first=$(screen | head -1)
case "$first" in
  *"v.25.01"*"Лоргис"*) ;;
  *) fail "the title row is not the first row: '$first'" ;;
esac
tm send-keys -t show Escape
# Esc on the operator list asks to confirm leaving; Enter answers "Да".
wait_for "Подтвердите выход из программы ?"
tm send-keys -t show Enter
wait_for "exit=0"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the program reached its first screen"
