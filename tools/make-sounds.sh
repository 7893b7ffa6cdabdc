#!/usr/bin/env bash
# Makes the game's sounds: effects and a music loop with sox, voiced lines with espeak-ng.
# The OGG files it writes are committed under assets/Resources/Sounds/; run this again only
# to change them. Needs: apt-get install sox libsox-fmt-all espeak-ng
#
#   bash tools/make-sounds.sh [ASSETS_DIR]
set -euo pipefail

assets="${1:-$(dirname "$0")/../assets}"
fx="$assets/Resources/Sounds/NonLanguage"
voice="$assets/Resources/Sounds/MultiLanguage"
mkdir -p "$fx"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Small files: mono, 22.05 kHz, low Vorbis quality.
enc() { sox "$1" -r 22050 -c 1 -C 1 "$2"; }

# Button - Click: a short, soft tick.
sox -n "$tmp/click.wav" synth 0.05 sine 1800 fade q 0.002 0.05 0.045 gain -6
enc "$tmp/click.wav" "$fx/Button - Click.ogg"
# Coin: two bright notes.
sox -n "$tmp/c1.wav" synth 0.07 sine 1320 fade q 0.003 0.07 0.02 gain -8
sox -n "$tmp/c2.wav" synth 0.22 sine 1760 fade q 0.003 0.22 0.2 gain -8
sox "$tmp/c1.wav" "$tmp/c2.wav" "$tmp/coin.wav"
enc "$tmp/coin.wav" "$fx/Coin.ogg"
# Tame: a rising chirp.
sox -n "$tmp/tame.wav" synth 0.3 sine 380-1100 fade q 0.01 0.3 0.12 gain -8
enc "$tmp/tame.wav" "$fx/Tame.ogg"
# Purchase: a bright upward arpeggio.
for n in C5 E5 G5 C6; do sox -n "$tmp/p_$n.wav" synth 0.1 pluck "$n" fade q 0 0.1 0.05 gain -6; done
sox "$tmp/p_C5.wav" "$tmp/p_E5.wav" "$tmp/p_G5.wav" "$tmp/p_C6.wav" "$tmp/buy.wav" pad 0 0.15
enc "$tmp/buy.wav" "$fx/Purchase.ogg"

# Music: eight bars of plucked chords over a soft bass, cut to loop seamlessly.
bar=0
for chord in "C4 E4 G4" "A3 C4 E4" "F3 A3 C4" "G3 B3 D4" "C4 E4 G4" "A3 C4 E4" "F3 A3 C4" "G3 B3 D4"; do
  set -- $chord
  bass="$1"
  for beat in 0 1 2 3; do
    note=$([ $beat -eq 3 ] && echo "$2" || echo "$1 $2 $3")
    args=()
    for n in $note; do args+=(pluck "$n"); done
    sox -n "$tmp/m_${bar}_${beat}.wav" synth 0.5 "${args[@]}" channels 1 gain -14 fade q 0 0.5 0.1
  done
  sox "$tmp/m_${bar}_"*.wav "$tmp/bar_$bar.wav"
  sox -n "$tmp/bass_$bar.wav" synth 2 sine "${bass%[0-9]}2" gain -20 fade q 0.05 2 0.3
  sox -m "$tmp/bar_$bar.wav" "$tmp/bass_$bar.wav" "$tmp/mix_$bar.wav"
  bar=$((bar + 1))
done
sox $(for b in 0 1 2 3 4 5 6 7; do echo "$tmp/mix_$b.wav"; done) "$tmp/music.wav" norm -8
enc "$tmp/music.wav" "$fx/Music.ogg"

# Voiced lines: the same names in every language folder.
speak() {  # LANGUAGE VOICE NAME TEXT
  mkdir -p "$voice/$1"
  espeak-ng -v "$2" -s 150 -w "$tmp/line.wav" "$4"
  sox "$tmp/line.wav" "$tmp/line-norm.wav" norm -3
  enc "$tmp/line-norm.wav" "$voice/$1/$3.ogg"
}
speak English en "Welcome" "Welcome to the pet shop!"
speak English en "Well Done" "Well done!"
speak English en "New Pet" "A new pet!"
speak Russian ru "Welcome" "Добро пожаловать в зоомагазин!"
speak Russian ru "Well Done" "Отлично!"
speak Russian ru "New Pet" "Новый питомец!"
speak German de "Welcome" "Willkommen in der Tierhandlung!"
speak German de "Well Done" "Gut gemacht!"
speak German de "New Pet" "Ein neues Haustier!"

echo "sounds written under $assets/Resources/Sounds"
