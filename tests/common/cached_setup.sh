# Sourced by the terminal and end-to-end tests. cached_setup SETUP FOLDER
# makes FOLDER a default installation as `SETUP FOLDER` would: the set-up
# runs once for a build of the program and a day (the installation's months
# follow today's date) into the cache beside the program, and every test
# takes a copy. The tests run side by side; the first one makes it, the
# others wait on the lock.
cached_setup() {
  local setup=$1 dest=$2
  local cache
  cache="$(cd "$(dirname "$setup")" && pwd)/test-cache/setup"
  mkdir -p "$(dirname "$cache")" || return 1
  local stamp
  stamp="$(stat -c '%Y.%s' "$setup") $(date +%Y%m%d)"
  (
    flock 9 || exit 1
    if [[ ! -f $cache/stamp || $(cat "$cache/stamp") != "$stamp" ]]; then
      rm -rf "$cache" "$cache.new"
      mkdir -p "$cache.new" || exit 1
      "$setup" "$cache.new/folder" || exit 1
      printf '%s' "$stamp" >"$cache.new/stamp"
      mv "$cache.new" "$cache" || exit 1
    fi
  ) 9>"$cache.lock" || return 1
  cp -a "$cache/folder" "$dest"
}
