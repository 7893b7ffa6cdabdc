#!/usr/bin/env bash
# The game on an emulated phone takes its remote values from a loopback server: the report
# counts the keys served; a second, offline run with the same data folder counts the same keys
# from the stored values; on desktop the count is 0.
#
#   petshop_remote_config.sh PETSHOP SERVER ASSETS WORKDIR
set -euo pipefail
petshop=$1 server=$2 assets=$3 work=$4

rm -rf "$work"
mkdir -p "$work"
cp -r "$assets" "$work/assets"
printf '{"\\u0421uttingScreenViewEvent": 1, "milestones": {"ad_5": 5}, "greeting": "hi"}\n' \
  >"$work/values.json"
served_keys=3

"$server" "$work/values.json" "$work/port" 60 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 500); do
  [ -s "$work/port" ] && break
  sleep 0.01
done
[ -s "$work/port" ] || { echo "the server did not start"; exit 1; }
port=$(cat "$work/port")
printf '{"source": "http://127.0.0.1:%s/values", "timeout": 5}\n' "$port" \
  >"$work/assets/Resources/RemoteConfigSettings.json"

# keys REPORT: the report's remote_config_keys
keys() { sed -n 's/^ *"remote_config_keys": *\([^,]*\),*$/\1/p' "$1"; }
run() {  # run REPORT ARGS...
  local report=$1
  shift
  "$petshop" --headless --seconds 3 --assets "$work/assets" --data-dir "$work/D" \
    --report "$report" "$@" >"$report.log" 2>&1 || { cat "$report.log"; exit 1; }
}
expect() {  # expect WHAT WANTED GOT
  if [ "$2" != "$3" ]; then
    echo "$1: remote_config_keys is '$3', expected '$2'"
    exit 1
  fi
  echo "$1: remote_config_keys $3"
}

run "$work/served.json" --device android --online
expect "served on android" "$served_keys" "$(keys "$work/served.json")"
kill "$server_pid"
run "$work/offline.json" --device android --offline
expect "offline on android, same data folder" "$served_keys" "$(keys "$work/offline.json")"
run "$work/desktop.json"
expect "desktop" 0 "$(keys "$work/desktop.json")"
