# Shared by the real-terminal tests: a private tmux server in a temporary
# folder, removed on exit, and polling of the pane for expected text.
# A script sets `sock_name` before sourcing this file; `session` names the
# pane that wait_for, screen and key look at ("show" unless changed).
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/../common/cached_setup.sh"

work=$(mktemp -d)
sock="${sock_name:-lorgis}-$$"
session=show
: >"$work/tmux.conf"
# A tmux server now and then dies while it starts on a loaded machine
# ("server exited unexpectedly"); a new session is then asked for again,
# while a refusal from a server that stays up is a failure at once.
tm() {
  [ "$1" = new-session ] || { tmux -L "$sock" -f "$work/tmux.conf" "$@"; return; }
  local try
  for try in 1 2 3; do
    tmux -L "$sock" -f "$work/tmux.conf" "$@" && return 0
    tmux -L "$sock" has-session >/dev/null 2>&1 && return 1
    sleep 0.5
  done
  return 1
}
cleanup() { tm kill-server >/dev/null 2>&1; rm -rf "$work"; }
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
screen() { tm capture-pane -p -t "$session" 2>/dev/null; }
key() { settle; tm send-keys -t "$session" "$@"; }

# The program running in the pane: the child of the pane's shell.
program_pid() { pgrep -n -P "$(tm display -p -t "$session" '#{pane_pid}' 2>/dev/null)" 2>/dev/null; }

# Waits (30 s at most) until the program uses no processor time for a fifth
# of a second and sleeps (not waiting for the disk, nor for a processor on a
# busy machine): it then waits for a key. The
# program drops on purpose the keys typed while a long stage runs, so a key
# sent while it still works after the text a test waited for has appeared
# would be lost.
settle() {
  local pid t0 t1
  pid=$(program_pid) || return 0
  [ -n "$pid" ] || return 0
  for _ in $(seq 1 150); do
    t0=$(awk '{print $3, $14 + $15}' "/proc/$pid/stat" 2>/dev/null) || return 0
    sleep 0.2
    t1=$(awk '{print $3, $14 + $15}' "/proc/$pid/stat" 2>/dev/null) || return 0
    [[ $t0 == "$t1" && $t1 == S* ]] && return 0
  done
}

# Polls the pane until its text (or, with -e, its text with colours) holds
# the fixed string: 30 s at most, which slow sanitizer builds need.
wait_for() {
  local opt="" pattern
  if [ "$1" = "-e" ]; then opt="-e"; shift; fi
  pattern=$1
  for _ in $(seq 1 600); do
    if tm capture-pane -p $opt -t "$session" 2>/dev/null | grep -qF -- "$pattern"; then return 0; fi
    sleep 0.05
  done
  fail "$session: no '$pattern' on the screen"
  screen | sed 's/^/  | /'
  return 1
}

# Polls the pane like wait_for until its text matches the extended regular
# expression: for what is drawn after a title that wait_for could see first.
wait_for_match() {
  local pattern=$1
  for _ in $(seq 1 600); do
    if tm capture-pane -p -t "$session" 2>/dev/null | grep -qE -- "$pattern"; then return 0; fi
    sleep 0.05
  done
  fail "$session: nothing matching '$pattern' on the screen"
  screen | sed 's/^/  | /'
  return 1
}

# Polls the pane like wait_for until the fixed string is gone from it: for
# text that the program redraws some moments after a change.
wait_gone() {
  local pattern=$1
  for _ in $(seq 1 600); do
    if ! tm capture-pane -p -t "$session" 2>/dev/null | grep -qF -- "$pattern"; then return 0; fi
    sleep 0.05
  done
  fail "$session: '$pattern' stays on the screen"
  screen | sed 's/^/  | /'
  return 1
}

# Starts the program of $program on the installation in $work/install in
# the pane, which shows its exit code when it ends; started in the folder
# given, else in the test's own.
start_program() {
  tm new-session -d -s show -x 80 -y 25 ${1:+-c "$1"} \
    "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 HOME='$work/home' LORGIS_HOME='$work/install' '$program'; echo \"exit=\$?\"; sleep 600"
}

# From the МО list of the Заречный district back up to the exit question,
# answered "Да".
leave_from_zarechny_mo_list() {
  wait_for "6Справки"
  key Escape
  wait_for "Заречный район"
  key Escape
  wait_for "Города и районы области"
  leave_from_territories
}

# From the territory list to the МО list of the northern territory (its
# МО stand right under it).
to_north_mo_list() {
  key Down
  wait_for "Северная территория"
  key Enter
  wait_for "Северная центральная районная больница"
  wait_for "6Справки"
}

# From the МО list of the northern territory back up to the exit question,
# answered "Да".
leave_from_north_mo_list() {
  wait_for "6Справки"
  key Escape
  wait_for "Города и районы области"
  leave_from_territories
}

# From the territory list down to the МО list of the second district.
to_district_mo_list() {
  key Enter
  wait_for "Центральный район"
  key Down
  key Enter
  wait_for "Городская поликлиника"
}

# The first start of a fresh installation: the demo operator logs in (the
# password is stored) and the year menu waits, on the current year.
first_login() {
  wait_for "Выбор оператора"
  key Enter
  wait_for "Введите пароль"
  key -l "secret7"
  key Enter
  wait_for "ваш пароль сохранен."
  key Enter
  wait_for "Выберите год кл. ENTER"
}

# The first login, then the previous year (the item above the current
# one), down to the territories.
first_login_previous_year() {
  first_login
  key Up
  key Enter
  wait_for "Города и районы области - $(( $(date +%Y) - 1 ))год"
}

# The first login, then the installation's archived year (the first item),
# down to the territories.
first_login_archived_year() {
  first_login
  key Home
  key Enter
  wait_for "Города и районы области - 2010год"
}

# From the statement views of a district's МО back up to the exit question,
# answered "Да".
leave_from_statements() {
  key Escape
  leave_from_district_mo_list
}

# From the МО list of the central district back up to the exit question,
# answered "Да".
leave_from_district_mo_list() {
  wait_for "6Справки"
  key Escape
  wait_for "Центральный район"
  key Escape
  wait_for "Города и районы области"
  leave_from_territories
}

# From the territory list to the exit question, answered "Да".
leave_from_territories() {
  key Escape
  wait_for "Подтвердите выход из программы ?"
  key Enter
  wait_for "exit=0"
}
