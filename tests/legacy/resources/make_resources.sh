#!/usr/bin/env bash
# Remakes the tiny bundled resources of the legacy-import tests (kept small: a few KB each).
set -euo pipefail
cd "$(dirname "$0")"
ffmpeg -v error -y -f lavfi -i "color=c=orange:s=16x16" -frames:v 1 images/beef@2x.jpg
ffmpeg -v error -y -f lavfi -i "testsrc=s=64x48:r=10:d=1" -c:v libx264 -preset veryslow -crf 45 -pix_fmt yuv420p \
  -an -map_metadata -1 -fflags +bitexact hype/video.mp4
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=1:sample_rate=22050" -ac 1 -c:a aac -b:a 16k \
  -map_metadata -1 -fflags +bitexact hype/audio.m4a
