#!/usr/bin/env bash
# Makes the game's sounds: the effects (designed in tools/sounds/effects.py), the music loop and
# the jingle (composed as MIDI in tools/sounds/music.py, played through FluidSynth with the
# General MIDI soundfont) and the voiced lines (espeak-ng). The OGG files it writes are
# committed under assets/Resources/Sounds/; run this again only to change them. Needs:
#   apt-get install sox libsox-fmt-all fluidsynth fluid-soundfont-gm python3-mido espeak-ng
#
#   bash tools/make-sounds.sh [ASSETS_DIR]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
assets="${1:-$here/../assets}"
fx="$assets/Resources/Sounds/NonLanguage"
voice="$assets/Resources/Sounds/MultiLanguage"
soundfont="${SOUNDFONT:-/usr/share/sounds/sf2/FluidR3_GM.sf2}"
# Debian's interpreter has python3-mido; a python3 earlier on the PATH may not.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
mkdir -p "$fx"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Small files: mono, 22.05 kHz, low Vorbis quality.
enc() { sox "$1" -r 22050 -c 1 -C "${3:-1}" "$2" "${@:4}"; }

# Effects: a coin chink, a soft pop for taming, a cash register for a place bought, a click.
"$python" "$here/sounds/effects.py" "$tmp/fx" >/dev/null
for name in "Coin" "Tame" "Purchase" "Button - Click"; do
  enc "$tmp/fx/$name.wav" "$fx/$name.ogg"
done

# Music: render the MIDI, then fold the tail that rings past the loop's end (reverb, releases)
# back onto its start, so that the loop plays on without a seam.
"$python" "$here/sounds/music.py" "$tmp" >/dev/null
synth() { fluidsynth -ni -q -g 0.5 -r 44100 -F "$2" "$soundfont" "$1"; }
synth "$tmp/Music.mid" "$tmp/music-raw.wav"
loop=$((132 * 44100))  # 44 bars of 3 s, in samples
sox "$tmp/music-raw.wav" "$tmp/music-head.wav" trim 0 "${loop}s"
sox "$tmp/music-raw.wav" "$tmp/music-tail.wav" trim "${loop}s"
sox -m -v 1 "$tmp/music-head.wav" -v 1 "$tmp/music-tail.wav" "$tmp/music.wav" remix -
enc "$tmp/music.wav" "$fx/Music.ogg" 2 norm -6
# The jingle for a place opened: a short fanfare, its cymbal cut short.
synth "$tmp/Jingle.mid" "$tmp/jingle-raw.wav"
enc "$tmp/jingle-raw.wav" "$fx/Jingle.ogg" 1 remix - trim 0 3.2 fade q 0.005 3.2 0.8 norm -3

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
