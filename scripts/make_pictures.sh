#!/usr/bin/env bash
# Makes the shipped pictures of the scene effects from nothing but ImageMagick's generators, so
# they are ours to ship under the project's licence: the ground texture "data/Bottom.jpg" and the
# panoramas in "data/Panoramas/". Run by hand when a picture is to change; the results are kept
# in the repository.
set -euo pipefail
cd "$(dirname "$0")/../data"
mkdir -p Panoramas
convert -seed 42 -size 512x512 plasma:'#556b2f'-'#6b4f2a' -blur 0x0.8 -modulate 85,45 -fill '#4a5d23' -colorize 25% \
  -quality 85 Bottom.jpg
convert -size 1024x512 gradient:'#0b1a4a'-'#f2a65a' \( -seed 7 -size 1024x512 plasma:grey50-grey50 -blur 0x6 \
  -colorspace gray \) -compose softlight -composite \( -size 1024x140 gradient:'#1c1410'-'#050302' \) -gravity south \
  -compose over -composite -quality 82 Panoramas/Dusk.jpg
convert -size 1024x512 gradient:'#2f6fd0'-'#bcd8f8' \( -seed 11 -size 1024x512 plasma:grey60-grey20 -blur 0x12 \
  -colorspace gray \) -compose screen -composite \( -size 1024x120 gradient:'#5a7d3a'-'#2c3e1c' \) -gravity south \
  -compose over -composite -quality 82 Panoramas/Clouds.jpg
convert -size 1024x512 gradient:'#000010'-'#101838' \( -size 1024x512 xc:black -seed 3 +noise Random -colorspace gray \
  -threshold 99.7% \) -compose lighten -composite -quality 80 Panoramas/Night.jpg
# The This Computer browser's tile pictures: a text page ("tsi.bmp") and a folder ("fsi.bmp",
# drawn on magenta, the colour of its bottom left pixel, which the browser shows transparent).
convert -size 48x48 xc:'#ffffff' -fill '#ffffff' -stroke '#404040' -draw 'rectangle 8,2 39,45' \
  -stroke '#7090c0' -draw 'line 12,10 35,10' -draw 'line 12,16 35,16' -draw 'line 12,22 35,22' \
  -draw 'line 12,28 35,28' -draw 'line 12,34 28,34' BMP3:tsi.bmp
convert -size 64x64 xc:'#ff00ff' +antialias -fill '#e0b040' -stroke '#806020' -draw 'roundrectangle 4,10 30,20 3,3' \
  -draw 'roundrectangle 4,16 59,55 4,4' -fill '#f4d070' -stroke none -draw 'rectangle 7,22 56,52' BMP3:fsi.bmp
