#!/usr/bin/env python3
"""Composes the shop's music as General MIDI files: the calm loop heard while playing and the
short jingle for a place opened. tools/make-sounds.sh renders them with a GM soundfont.

    python3 tools/sounds/music.py OUT_DIR    # writes Music.mid and Jingle.mid

The loop is 44 bars of 4/4 at 80 beats a minute (132 s): an intro, the theme, the theme
varied, a bridge, a quiet break and the theme again, whose last bar leads back to the intro.
Every part is written out by hand below; nothing is random.
"""

import sys
from pathlib import Path

import mido

TICKS = 480  # per beat
BEAT_US = 750000  # 80 beats a minute: a bar is exactly 3 s
BAR = 4  # beats

# General MIDI programs (0-based) and the drum keys used.
EPIANO, VIBES, FLUTE, CLARINET, MARIMBA, BASS, STRINGS, CELESTA = 4, 11, 73, 71, 12, 33, 48, 8
TRUMPET, BRASS, GLOCKEN = 56, 61, 9
KICK, STICK, HAT, SHAKER, RIDE, CRASH, TRIANGLE = 36, 37, 42, 70, 51, 49, 81

# Chords in F major: (bass root, the voicing the piano plays around middle C).
CHORDS = {
    "F": (41, [53, 57, 60, 64]),  # Fmaj7
    "Dm": (38, [53, 57, 60, 62]),  # Dm7
    "Am": (45, [52, 55, 57, 60]),  # Am7
    "Bb": (46, [53, 57, 58, 62]),  # Bbmaj7
    "C": (36, [52, 55, 58, 60]),  # C7
    "Csus": (36, [53, 55, 58, 60]),  # C7sus4
    "Gm": (43, [53, 55, 58, 62]),  # Gm7
}

# Sections: the chords, one or two a bar ("Gm C" splits the bar).
INTRO = ["F", "Dm", "Gm", "C"]
THEME = ["F", "Am", "Bb", "C", "F", "Dm", "Gm C", "F"]
BRIDGE = ["Bb", "C", "Am", "Dm", "Gm", "Am", "Bb", "Csus C"]
BREAK = ["Dm", "Bb", "F", "C", "Dm", "Bb", "Gm", "C"]

# Melodies: per bar a list of (note, beat in the bar, beats long).
THEME_A = [
    [(72, 0, 1.5), (69, 1.5, 0.5), (72, 2, 1), (76, 3, 1)],
    [(74, 0, 1), (72, 1, 1), (69, 2, 2)],
    [(70, 0, 1.5), (74, 1.5, 0.5), (77, 2, 1), (76, 3, 0.5), (74, 3.5, 0.5)],
    [(72, 0, 3), (67, 3, 1)],
    [(69, 0, 1), (72, 1, 1), (77, 2, 1.5), (76, 3.5, 0.5)],
    [(74, 0, 1.5), (72, 1.5, 0.5), (69, 2, 1), (74, 3, 1)],
    [(72, 0, 1), (70, 1, 1), (67, 2, 1), (70, 3, 1)],
    [(69, 0, 3)],
]
# The second half answered higher, ending on the tonic.
THEME_B_END = [
    [(81, 0, 1), (79, 1, 0.5), (77, 1.5, 0.5), (76, 2, 1), (77, 3, 1)],
    [(74, 0, 2), (77, 2, 1), (81, 3, 1)],
    [(79, 0, 1.5), (77, 1.5, 0.5), (76, 2, 1), (74, 3, 0.5), (76, 3.5, 0.5)],
    [(77, 0, 3)],
]
BRIDGE_TUNE = [
    [(74, 0, 1), (77, 1, 1), (81, 2, 2)],
    [(79, 0, 1.5), (76, 1.5, 0.5), (72, 2, 2)],
    [(76, 0, 1), (79, 1, 1), (81, 2, 1.5), (79, 3.5, 0.5)],
    [(77, 0, 3), (74, 3, 1)],
    [(70, 0, 1), (74, 1, 1), (77, 2, 1), (79, 3, 1)],
    [(81, 0, 1.5), (79, 1.5, 0.5), (76, 2, 2)],
    [(74, 0, 1), (77, 1, 1), (74, 2, 1), (70, 3, 1)],
    [(72, 0, 2), (67, 2, 1), (70, 3, 1)],
]
BREAK_TUNE = [
    [(81, 0, 4)],
    [(77, 0, 2), (79, 2, 2)],
    [(81, 0, 3), (84, 3, 1)],
    [(79, 0, 4)],
    [(77, 0, 4)],
    [(74, 0, 2), (77, 2, 2)],
    [(79, 0, 3), (77, 3, 1)],
    [(76, 0, 2), (72, 2, 2)],
]


class Song:
    def __init__(self):
        self.events = []  # (beat, order, message); note-offs sort before note-ons

    def program(self, channel, program, beat=0):
        self.events.append((beat, 0, mido.Message("program_change", channel=channel,
                                                  program=program)))

    def control(self, channel, control, value, beat=0):
        self.events.append((beat, 0, mido.Message("control_change", channel=channel,
                                                  control=control, value=value)))

    def note(self, channel, note, beat, beats, velocity):
        velocity = max(1, min(127, int(velocity)))
        self.events.append((beat, 2, mido.Message("note_on", channel=channel, note=note,
                                                  velocity=velocity)))
        self.events.append((beat + beats, 1, mido.Message("note_off", channel=channel,
                                                          note=note, velocity=0)))

    def save(self, path, end_beat):
        track = mido.MidiTrack()
        track.append(mido.MetaMessage("set_tempo", tempo=BEAT_US, time=0))
        track.append(mido.MetaMessage("time_signature", numerator=4, denominator=4, time=0))
        now = 0
        for beat, _, msg in sorted(self.events, key=lambda e: (e[0], e[1])):
            tick = round(beat * TICKS)
            track.append(msg.copy(time=tick - now))
            now = tick
        track.append(mido.MetaMessage("end_of_track", time=max(0, round(end_beat * TICKS) - now)))
        f = mido.MidiFile(ticks_per_beat=TICKS)
        f.tracks.append(track)
        f.save(str(path))


def bar_chords(chords):
    """Per bar a list of (chord name, first beat, beats)."""
    out = []
    for entry in chords:
        names = entry.split()
        step = BAR / len(names)
        out.append([(n, i * step, step) for i, n in enumerate(names)])
    return out


def swing(beat):
    """Off-beat eighths come a little late."""
    return beat + 0.08 if abs(beat % 1 - 0.5) < 1e-6 else beat


class Parts:
    PIANO, LEAD, LEAD2, BASS, PAD, ARP = 0, 1, 2, 3, 4, 5
    DRUMS = 9


def compose_loop():
    s = Song()
    p = Parts
    for ch, prog, vol, pan, verb in ((p.PIANO, EPIANO, 76, 54, 50), (p.LEAD, VIBES, 127, 70, 60),
                                     (p.LEAD2, FLUTE, 64, 60, 70), (p.BASS, BASS, 72, 64, 20),
                                     (p.PAD, STRINGS, 85, 64, 80), (p.ARP, MARIMBA, 100, 84, 50)):
        s.program(ch, prog)
        s.control(ch, 7, vol)  # channel volume
        s.control(ch, 10, pan)
        s.control(ch, 91, verb)  # reverb send
    s.control(p.DRUMS, 7, 110)
    s.control(p.DRUMS, 91, 40)
    s.program(p.DRUMS, 40)  # the brush kit where the soundfont has one

    # (chords, melody, lead channel, piano, drums, pad, arpeggio)
    sections = [
        (INTRO, None, None, True, "hats", False, False),
        (THEME, THEME_A, [p.LEAD], True, "full", False, False),
        (THEME, THEME_A[:4] + THEME_B_END, [p.LEAD, p.LEAD2], True, "full", False, False),
        (BRIDGE, BRIDGE_TUNE, [p.LEAD2], True, "full", True, False),
        (BREAK, BREAK_TUNE, [p.LEAD2], False, "light", True, True),
        (THEME, THEME_A[:4] + THEME_B_END, [p.LEAD, p.LEAD2], True, "full", True, False),
    ]
    bar = 0
    for chords, tune, leads, piano, drums, pad, arp in sections:
        for i, beats in enumerate(bar_chords(chords)):
            at = bar * BAR
            last_of_loop = chords is THEME and bar == 43
            for name, first, length in beats:
                root, voicing = CHORDS[name]
                # Piano: a chord on the beat and a lighter push before the half bar.
                if piano:
                    hits = [(0, 1.9, 54), (2.5, 1.4, 44)] if length == BAR else [(0, 1.9, 52)]
                    for off, dur, vel in hits:
                        for k, n in enumerate(voicing):
                            s.note(p.PIANO, n, at + first + off + 0.01 * k, dur, vel - 3 * k)
                # Bass: root, a lift to the fifth, a step that leads on.
                if length == BAR:
                    line = [(root, 0, 1.5, 82), (root + 7, 1.5, 0.5, 66), (root + 12, 2, 1, 72),
                            (root + 7, 3, 1, 70)]
                else:
                    line = [(root, 0, 1.5, 80), (root + 7, 1.5, 0.5, 64)]
                for n, off, dur, vel in line:
                    s.note(p.BASS, n, at + first + off, dur * 0.95, vel)
                if pad:
                    for n in voicing[1:]:
                        s.note(p.PAD, n + 12, at + first, length, 38)
                if arp:
                    tones = sorted(voicing) + [voicing[0] + 12]
                    for k in range(int(length * 2)):
                        n = tones[k % len(tones)] + 12
                        s.note(p.ARP, n, at + first + swing(k * 0.5), 0.45, 50 if k % 2 else 60)
            if tune:
                for n, off, dur in tune[i]:
                    for k, ch in enumerate(leads):
                        s.note(ch, n + (12 if ch == p.LEAD2 and len(leads) > 1 else 0),
                               at + off, dur * 0.92, (88 if off % 1 == 0 else 78) - 12 * k)
            # Drums, soft: kick on one and the and of three, brushes on two and four.
            for e in range(8):
                beat = e * 0.5
                if drums in ("hats", "full"):
                    s.note(p.DRUMS, HAT, at + swing(beat), 0.2, 46 if e % 2 == 0 else 32)
                if drums == "light":
                    s.note(p.DRUMS, SHAKER, at + swing(beat), 0.2, 30 if e % 2 == 0 else 20)
            if drums == "full":
                for beat, vel in ((0, 58), (2.5, 44)):
                    s.note(p.DRUMS, KICK, at + beat, 0.5, vel)
                for beat in (1, 3):
                    s.note(p.DRUMS, STICK, at + beat, 0.3, 38)
                if i == 0:
                    s.note(p.DRUMS, RIDE, at, 1, 40)
            if last_of_loop:
                # The last bar turns back to the intro: a triangle on its last beat.
                s.note(p.DRUMS, TRIANGLE, at + 3, 1, 36)
            bar += 1
    assert bar == 44, bar
    return s, bar * BAR


def compose_jingle():
    s = Song()
    s.program(0, TRUMPET)
    s.program(1, BRASS)
    s.program(2, GLOCKEN)
    s.program(3, BASS)
    for ch, vol in ((0, 100), (1, 84), (2, 90), (3, 96)):
        s.control(ch, 7, vol)
        s.control(ch, 91, 60)
    s.control(9, 7, 80)
    # Three quick pick-up notes, then up the chord to a held top note.
    t = 1 / 3 * 0.75  # faster than the loop's beat: this is a short shout
    tune = [(72, 0, t), (72, t, t), (72, 2 * t, t), (77, 3 * t, 0.4), (81, 3 * t + 0.4, 0.4),
            (84, 3 * t + 0.8, 1.6)]
    for n, at, dur in tune:
        s.note(0, n, at, dur * 0.95, 96)
    top = 3 * t + 0.8
    for n in (65, 69, 72, 77):
        s.note(1, n, top, 1.6, 82)
    s.note(3, 41, top, 1.6, 90)
    for k, n in enumerate((89, 93, 96, 101)):
        s.note(2, n, top + 0.12 * k, 0.8, 70)
    s.note(9, CRASH, top, 1, 52)
    return s, top + 2.2


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    song, beats = compose_loop()
    song.save(out / "Music.mid", beats)
    jingle, jingle_beats = compose_jingle()
    jingle.save(out / "Jingle.mid", jingle_beats)
    print(f"Music.mid: {beats} beats, Jingle.mid: {jingle_beats:.2f} beats")


if __name__ == "__main__":
    main()
