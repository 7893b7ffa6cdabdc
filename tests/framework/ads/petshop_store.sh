#!/usr/bin/env bash
# The game on an emulated phone against a loopback server standing in for the store, with the
# update plug-in's stand-in downloading 3.25 Mb: the first transition waits for the download
# (its bytes shown while loading), the last-page ad's content lands in the cache with the
# expected destination, and a second, offline run takes the content from that cache.
#
#   petshop_store.sh PETSHOP SERVER ASSETS FIXTURES WORKDIR
set -euo pipefail
petshop=$1 server=$2 assets=$3 fixtures=$4 work=$5

rm -rf "$work"
mkdir -p "$work"
cp -r "$assets" "$work/assets"
res=$work/assets/Resources

"$server" "$fixtures" "$work/port" 60 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 500); do
  [ -s "$work/port" ] && break
  sleep 0.01
done
[ -s "$work/port" ] || { echo "the server did not start"; exit 1; }
store="http://127.0.0.1:$(cat "$work/port")/"
sed -i "s|\"android_store_url\": *\"[^\"]*\"|\"android_store_url\": \"$store\"|" "$res/StoreSettings.json"
cat >"$res/StorePluginStandIns.json" <<'JSON'
{"update": {"steps": [{"after": 0.5, "call": "onBeginLoadAppUpdate", "bytes": 3407872},
                      {"after": 0.5, "call": "onLoadProgressAppUpdated", "bytes": 1703936},
                      {"after": 1.0, "call": "onLoadProgressAppUpdated", "bytes": 3407872},
                      {"after": 0.5, "call": "onSkippedAppUpdate"}]}}
JSON
# The loader's information lines show the download and the scene load in order.
sed -i 's|"scene_loader_debug": false|"scene_loader_debug": true|' "$res/ProjectSettings.json"

fail() {
  echo "$1"
  exit 1
}
run() {  # run LOG ARGS...
  local log=$1
  shift
  "$petshop" --headless --device android --seconds 10 --assets "$work/assets" \
    --data-dir "$work/D" "$@" >"$log" 2>&1 || { cat "$log"; fail "the run failed"; }
}
destination="${store}store/apps/details?id=com.quarn.farm&referrer=utm_source%3DQuarnTargetAd%26utm_medium%3Dquarn_lastpage%26utm_campaign%3Dcom.petshop.game"
cache=$work/D/cache/LastPageAdTargetInfo.json

run "$work/online.log" --online
line() { grep -n -m1 -F "$1" "$work/online.log" | cut -d: -f1; }
half=$(line "Update download: 1.62/3.25 Mb")
whole=$(line "Update download: 3.25/3.25 Mb")
shop=$(line "Load target scene: Shop")
[ -n "$half" ] && [ -n "$whole" ] || fail "the download's bytes were not shown"
[ -n "$shop" ] && [ "$shop" -gt "$whole" ] || fail "the first scene loaded before the download ended"
[ -f "$cache" ] || fail "no $cache"
grep -qF "\"destinationURL\": \"$destination\"" "$cache" || { cat "$cache"; fail "wrong destination"; }
grep -qF '"headline": "Farm Story"' "$cache" || { cat "$cache"; fail "wrong headline"; }
echo "online: the download held the first scene, the cache holds $destination"

kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
run "$work/offline.log" --offline
! grep -q "Load Account page error\|Last Page Ad init failed" "$work/offline.log" ||
  fail "the offline run did not take the cache"
grep -qF "\"destinationURL\": \"$destination\"" "$cache" || fail "the offline run lost the cache"
echo "offline: the content came from the cache"
