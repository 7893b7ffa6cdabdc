#!/usr/bin/env bash
# The game on an emulated phone shows interstitials from the local ad network, none in the
# first three minutes of the first session and at least a minute apart, and sends the
# ad-depth milestones of its remote values; on desktop the network does not run.
#
#   petshop_ads.sh PETSHOP ASSETS WORKDIR
set -euo pipefail
petshop=$1 assets=$2 work=$3

rm -rf "$work"
mkdir -p "$work"
cp -r "$assets" "$work/assets"
printf '{"QuarnAdsDepthLevel": {"ad_depth_3": 3, "ad_depth_6": 6, "ad_depth_9000": 9000}}\n' \
  >"$work/values.json"
printf '{"source": "%s", "timeout": 5}\n' "$work/values.json" \
  >"$work/assets/Resources/RemoteConfigSettings.json"

fail() {
  echo "$1"
  exit 1
}
figure() { sed -n "s/^ *\"$1\": *\\([^,]*\\),*\$/\\1/p" "$2"; }

"$petshop" --headless --device android --online --autoplay --seconds 600 --assets "$work/assets" \
  --data-dir "$work/D" --report "$work/phone.json" >"$work/phone.log" 2>&1 ||
  { cat "$work/phone.log"; fail "the phone run failed"; }
shown=$(figure interstitials_shown "$work/phone.json")
[ "${shown:-0}" -gt 0 ] || fail "interstitials_shown is '$shown', expected above 0"
# The seconds of the openings, one per line between the brackets.
sed -n '/"interstitial_seconds": \[/,/\]/p' "$work/phone.json" | tr -d ' ,' | grep -E '^[0-9.]+$' |
  awk 'NR == 1 && $1 < 180 { print "an interstitial at " $1 " s of the first session"; bad = 1 }
       NR > 1 && $1 - last < 60 { print "interstitials at " last " s and " $1 " s"; bad = 1 }
       { last = $1 } END { exit bad }' || fail "interstitials not paced"
events=$work/D/data/analytics/events.jsonl
grep -q '"name":"ad_depth_3"' "$events" || fail "no ad_depth_3 event in $events"
grep -q '"name":"ad_depth_6"' "$events" || fail "no ad_depth_6 event in $events"
! grep -q '"name":"ad_depth_9000"' "$events" || fail "ad_depth_9000 was sent"
grep -q '"LastActiveNetworkInterstitial"' "$work/D/data/prefs.json" ||
  fail "no LastActiveNetworkInterstitial in prefs.json"

"$petshop" --headless --autoplay --seconds 30 --assets "$work/assets" --data-dir "$work/E" \
  --report "$work/desktop.json" >"$work/desktop.log" 2>&1 ||
  { cat "$work/desktop.log"; fail "the desktop run failed"; }
[ "$(figure interstitials_shown "$work/desktop.json")" = 0 ] ||
  fail "a desktop run showed interstitials"
echo "ok: $shown interstitials"
