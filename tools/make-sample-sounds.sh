#!/usr/bin/env bash
# Regenerates the sample sound effects and music under data/assets/ from
# nothing but sox's synthesiser (and lame for the MP3), so every sound the
# repository ships is our own. Needs the Debian packages sox and lame
# (scripts/install-deps.sh installs them). Output is repeatable (sox -R).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
sfx="$repo/data/assets/sfx"
music="$repo/data/assets/music"
mkdir -p "$sfx" "$music"

# Effects: 22.05 kHz mono 16-bit WAV, short.
# Levels: the mixer adds every play and cuts what passes full scale, and a
# battle plays many at once (a blast brings its shot, its clank, hits, breaks
# and falls, each up to three times) over its music. So the battle's effects
# peak between -20 and -14 dBFS with its music beneath them (near -19), and
# the interface's sounds, heard alone over the menus' music, near -12. tests/app/ShippedSoundsTest.cpp
# mixes the busiest such moment and holds it below full scale.
fx() { local name=$1; shift; sox -R -n -r 22050 -c 1 -b 16 "$sfx/$name.wav" "$@"; }

# Two variants of one event: the game picks one at random per play.
fx hit_1 synth 0.18 noise lowpass 1800 fade q 0.005 0.18 0.16 gain -10
fx hit_2 synth 0.22 noise lowpass 1200 fade q 0.005 0.22 0.2 gain -10
fx damageWeak synth 0.25 sine 220-110 fade q 0.005 0.25 0.2 gain -18
fx menuWhack synth 0.08 square 880 fade q 0.002 0.08 0.06 gain -14
# A gun's shot: a low thump of noise that dies away.
fx fire synth 0.4 brownnoise lowpass 700 fade q 0.002 0.4 0.36 gain -19
# A rifle's shot: a short, sharp crack of bright noise.
fx rifle synth 0.18 noise gain -4 highpass 900 lowpass 5000 fade q 0.001 0.18 0.16 gain -7
# A back laser: a rising whine as it lights, then a buzzing hum while it burns.
fx laserFireStart synth 0.3 sawtooth 300-1200 gain -3 lowpass 3000 fade q 0.005 0.3 0.1 gain -13
fx laserFireLoop synth 1.0 sawtooth 110 synth 1.0 sine mix 220 lowpass 3500 tremolo 30 60 gain -14
# Lightning: a sharp crack, then a rumble of low noise rolling away.
fx lightningThunder synth 1.6 brownnoise synth 1.6 noise mix gain -6 lowpass 900 fade q 0.002 1.6 1.3 gain -5
# A seedling: a soft wooden thud as it lands, a rising chirp as it is pulled home.
fx seedlingLand synth 0.15 sine 180-90 lowpass 1200 fade q 0.002 0.15 0.12 gain -17
fx seedlingReturn synth 0.35 triangle 500-1400 fade q 0.01 0.35 0.2 gain -12
# "Loop" in the name makes the event loop; two variants of the engine hum.
fx engineLoop_a synth 1.0 sawtooth 55 lowpass 400 gain -20
fx engineLoop_b synth 1.0 sawtooth 58 lowpass 400 gain -20
# The battle begins: a horn call rising an octave over a drum hit.
fx battleStart synth 0.7 square 220-440 synth 0.7 noise mix lowpass 2500 fade q 0.01 0.7 0.3 gain -12
# An interface button clicks: a short, soft tick falling a fifth.
fx buttonPress synth 0.06 sine 1320-880 fade q 0.002 0.06 0.04 gain -12
# The ship builder's grab: a lift as a piece is taken up, then how it lands:
# a firm double knock when welded, a soft thud when loose, a buzz when refused.
fx grabStart synth 0.09 sine 440-660 fade q 0.003 0.09 0.06 gain -12
fx grabEndGood synth 0.05 square 330 synth 0.05 noise mix lowpass 1500 pad 0 0.05 repeat 1 fade q 0.002 0.15 0.04 gain -10
fx grabEndLoose synth 0.12 sine 180-120 fade q 0.003 0.12 0.1 gain -10
fx grabEndBad synth 0.25 sawtooth 110 lowpass 900 tremolo 30 90 fade q 0.005 0.25 0.1 gain -12
# A piece breaks apart: a splintering crack of bright noise over a dull crunch.
fx pieceBreak synth 0.45 noise synth 0.45 brownnoise mix highpass 300 lowpass 4000 fade q 0.001 0.45 0.38 gain -10
# A cannon shell strikes: a hollow metal clank, ringing briefly.
fx bulletHit synth 0.3 square 310 synth 0.3 noise mix lowpass 2200 fade q 0.001 0.3 0.27 gain -16
# The builder deletes a piece: a soft falling pop. Its delete button plays
# "buttonPress" at the same moment, so the pop waits out the click (0.06 s)
# rather than adding to it, and the pair is no louder than one click.
fx pieceDelete synth 0.14 sine 700-220 fade q 0.003 0.14 0.1 gain -12 pad 0.06 0
# A piece knocks the ground: a soft thud, and a deep one for a hard landing.
fx groundBumpLight synth 0.12 sine 140-80 synth 0.12 brownnoise mix lowpass 600 fade q 0.002 0.12 0.1 gain -12
fx groundBumpHeavy synth 0.35 sine 90-45 synth 0.35 brownnoise mix lowpass 500 fade q 0.002 0.35 0.3 gain -17
# The heavier weapons. A charge bursts: a deep crack of noise with a long tail.
fx explosiveExplode synth 0.9 brownnoise lowpass 500 fade q 0.001 0.9 0.8 gain -18
# A lobbed shot leaves with a hollow pop; a rocket with a rising hiss.
fx lob synth 0.3 sine 160-60 synth 0.3 brownnoise mix lowpass 900 fade q 0.002 0.3 0.25 gain -17
fx rocket synth 0.6 pinknoise highpass 600 lowpass 3000 fade q 0.05 0.6 0.3 gain -10
# A flamer's burst roars; a rapid rifle rattles five quick shots.
fx flame synth 0.8 pinknoise lowpass 1200 tremolo 18 40 fade q 0.05 0.8 0.3 gain -10
fx rapid synth 0.5 brownnoise lowpass 1500 tremolo 10 100 fade q 0.002 0.5 0.1 gain -17
# The level select's wheel turning ("Loop": it loops): a low ratchet of clicks.
fx levelSelectRotateLoop synth 0.25 square 30 gain -18 lowpass 900 tremolo 16 90
# The lens opening: a soft rising swish. The band keeps little of what it is
# given, so its level is set after it (normalised to peak at -14 dBFS).
fx levelSelectOpen synth 0.35 sine 300-1200 synth 0.35 pinknoise mix bandpass 1800 2q fade q 0.01 0.35 0.25 gain -n -14
# The battle is decided: a heavy boom falling away.
fx killingBlow synth 1.0 sine 90-40 synth 1.0 brownnoise mix lowpass 900 fade q 0.002 1.0 0.8 gain -15
# The battle's end: a bright pluck won, a falling buzz lost.
fx battleWon synth 0.8 pluck C5 fade q 0.005 0.8 0.4 gain -10
fx battleLost synth 0.8 sawtooth 220-110 gain -6 lowpass 1200 fade q 0.005 0.8 0.4 gain -6

# Music: 22.05 kHz mono MP3. Every file loops, so each must carry its LAME
# tag: it tells the game's decoder how much silence the encoder put before
# the sound and after it, which the game trims so the end runs straight into
# the start. lame writes the tag in a frame of the file's own bit rate and
# leaves it out, without a word, when that frame is too small to hold it, as
# a 48 kbit/s frame at 22.05 kHz is; 56 kbit/s frames hold it.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mp3() { lame --quiet -m m -b 56 --resample 22.05 "$tmp/$1.wav" "$music/$1.mp3"; }
# Theme music: four bars of a plain arpeggio.
notes=(A3 C4 E4 A4 F3 A3 C4 F4 G3 B3 D4 G4 E3 G3 B3 E4)
parts=()
for i in "${!notes[@]}"; do
  sox -R -n -r 22050 -c 1 -b 16 "$tmp/n$i.wav" synth 0.25 pluck "${notes[$i]}" fade q 0.005 0.25 0.1 gain -11
  parts+=("$tmp/n$i.wav")
done
sox -R "${parts[@]}" "$tmp/theme.wav"
mp3 theme
# Battle music: the same plain arpeggio, quicker, in D minor.
notes=(D3 F3 A3 D4 A#2 D3 F3 A#3 C3 E3 G3 C4 A2 C#3 E3 A3)
parts=()
for i in "${!notes[@]}"; do
  sox -R -n -r 22050 -c 1 -b 16 "$tmp/b$i.wav" synth 0.18 pluck "${notes[$i]}" fade q 0.005 0.18 0.08 gain -19
  parts+=("$tmp/b$i.wav")
done
sox -R "${parts[@]}" "${parts[@]}" "$tmp/battle.wav"
mp3 battle
# Menu music: the theme's arpeggio slowed, in C major.
notes=(C3 E3 G3 C4 A2 C3 E3 A3 F2 A2 C3 F3 G2 B2 D3 G3)
parts=()
for i in "${!notes[@]}"; do
  sox -R -n -r 22050 -c 1 -b 16 "$tmp/m$i.wav" synth 0.35 pluck "${notes[$i]}" fade q 0.005 0.35 0.15 gain -11
  parts+=("$tmp/m$i.wav")
done
sox -R "${parts[@]}" "$tmp/menu.wav"
mp3 menu
# Cutscene music: a slow drone of fifths under the pictures, struck anew every
# two seconds: each stroke swells in and dies away on its own, so the loop
# point sounds like the joins between the strokes inside.
parts=()
for i in 0 1 2 3; do
  sox -R -n -r 22050 -c 1 -b 16 "$tmp/c$i.wav" synth 2 sine A2 synth 2 sine mix E3 fade q 0.25 2 0.5 gain -16
  parts+=("$tmp/c$i.wav")
done
sox -R "${parts[@]}" "$tmp/cutscene.wav"
mp3 cutscene
# Build-phase music of the jungle levels: a light plucked walk in G major.
notes=(G3 B3 D4 B3 C4 E4 G4 E4 D4 F#4 A4 F#4 G3 D4 G4 D4)
parts=()
for i in "${!notes[@]}"; do
  sox -R -n -r 22050 -c 1 -b 16 "$tmp/j$i.wav" synth 0.3 pluck "${notes[$i]}" fade q 0.005 0.3 0.12 gain -11
  parts+=("$tmp/j$i.wav")
done
sox -R "${parts[@]}" "$tmp/builderJungle.wav"
mp3 builderJungle
# Build-phase music of the ice levels: slow, high bell tones in E minor.
notes=(E5 B4 G4 B4 D5 A4 F#4 A4)
parts=()
for i in "${!notes[@]}"; do
  sox -R -n -r 22050 -c 1 -b 16 "$tmp/i$i.wav" synth 0.6 sine "${notes[$i]}" fade q 0.01 0.6 0.45 gain -17
  parts+=("$tmp/i$i.wav")
done
sox -R "${parts[@]}" "$tmp/builderIce.wav"
mp3 builderIce
# After the battle: a calm theme in C major won, a sombre one in A minor lost.
# They loop under the result panel and the dialogue after it, so each runs
# several bars and ends on its dominant, leading back to its start; every
# note fades out, so the end joins the start without a click.
endTheme() {
  local name=$1 length=$2; shift 2
  local parts=() i=0
  for note in "$@"; do
    sox -R -n -r 22050 -c 1 -b 16 "$tmp/$name$i.wav" synth "$length" pluck "$note" fade q 0.005 "$length" 0.15 gain -11
    parts+=("$tmp/$name$i.wav")
    i=$((i + 1))
  done
  sox -R "${parts[@]}" "$tmp/$name.wav"
  mp3 "$name"
}
endTheme mBattleWon 0.4 C4 E4 G4 E4 A3 C4 E4 C4 F3 A3 C4 A3 G3 B3 D4 B3 \
  C4 E4 G4 C5 A3 C4 F4 A4 F3 A3 D4 F4 G3 B3 D4 G4
endTheme mBattleLost 0.6 A2 C3 E3 C3 F2 A2 C3 A2 D3 F3 A3 F3 E2 G#2 B2 E3
echo "wrote $(ls "$sfx" | wc -l) effects and $(ls "$music" | wc -l) music file(s)"
