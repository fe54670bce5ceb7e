#!/bin/bash
# The demo installation in a real terminal (tmux): the paraclinic
# statements of an МО (place 10 and its purpose menu) and the ambulance
# statements of another (the ambulance place has a kind of its own).
# Exit 77 (skipped) when tmux is not installed.
set -u
program=${1:?usage: demo_places.sh path/to/lorgis path/to/lorgis-setup}
setup=${2:?usage: demo_places.sh path/to/lorgis path/to/lorgis-setup}
sock_name=lorgis-places
source "$(dirname "$0")/lib.sh"

cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
mkdir -p "$work/home"
tm new-session -d -s show -x 80 -y 25 \
  "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 HOME='$work/home' LORGIS_HOME='$work/install' '$program'; echo \"exit=\$?\"; sleep 600"

down() { local i; for ((i = 0; i < $1; i++)); do key Down; done; }

first_login_previous_year
# Приозерная территория, Центральный район, the central hospital.
key Enter
wait_for "Центральный район"
key Down
key Enter
wait_for "Городская поликлиника"
key Down
wait_for "Центральная городская больница"
key Enter
wait_for "выбери место посещений"
wait_for "Параклиника"
down 6
key Enter
wait_for "Рентгенологические исследования"
# The laboratory examinations (purpose 22) of the imported paraclinic files.
down 2
key Enter
wait_for "Вид обследования"
key F5
wait_for "Январь"
key Home
key Enter
wait_for "Клиническая лабораторная диагност"
key Escape
wait_for "6Справки"
key Escape
wait_for "Центральный район"
key Escape
wait_for "Города и районы области"
# Северная территория: its МО directly; the district hospital runs the
# ambulance.
key Down
key Enter
wait_for "Северная центральная районная больница"
key Enter
wait_for "выбери место посещений"
wait_for "Скорая помощь"
# The ambulance place of the imported call files.
down 7
key Enter
wait_for "Профиль врача"
key F5
wait_for "Январь"
key Home
key Enter
wait_for "Скорая медицинская помощь"
key Escape
wait_for "6Справки"
key Escape
wait_for "Города и районы области"
key Escape
wait_for "Подтвердите выход из программы ?"
key Enter
wait_for "exit=0"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the demo reaches the paraclinic and ambulance statements"
