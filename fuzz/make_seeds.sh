#!/bin/sh
# Makes the seed inputs of the fuzz corpora, one of every file layout each parser
# takes, with the tools users make such files with: sox and oggenc (sounds),
# ImageMagick (pictures), fontTools' subsetter (small fonts from the system's),
# printf for the texts, and seed_layouts.py for the BMP and WAV layouts those
# tools do not write. Writes fuzz/corpus/<target>/seed-* (and, for a layout that
# still breaks its parser, fuzz/findings/<target>/crash-*); the files are kept in
# the repository, so this only needs running again to add a layout.
# Needs: sox, vorbis-tools, imagemagick, python3, python3-fonttools, fonts-dejavu-core,
# fonts-urw-base35.
set -eu
cd "$(dirname "$0")/corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- sounds: every WAV layout the decoder takes, Ogg Vorbis mono to 5.1, chained
tone() {  # tone OUT RATE CHANNELS SECONDS [sox output options...]
  out=$1 rate=$2 channels=$3 seconds=$4
  shift 4
  sox -n -r "$rate" -c "$channels" "$@" "$out" synth "$seconds" sine 440 sine 660 2>/dev/null
}
mkdir -p sound_decoder file_openers
tone "$work/u8-mono.wav" 8000 1 0.02 -b 8 -e unsigned-integer
tone "$work/s16-stereo.wav" 22050 2 0.02 -b 16 -e signed-integer
tone "$work/s24-mono.wav" 44100 1 0.01 -b 24 -e signed-integer
tone "$work/s32-stereo.wav" 48000 2 0.01 -b 32 -e signed-integer
tone "$work/f32-mono.wav" 32000 1 0.01 -b 32 -e floating-point
tone "$work/f64-stereo.wav" 16000 2 0.01 -b 64 -e floating-point
tone "$work/ulaw-mono.wav" 8000 1 0.02 -e u-law
tone "$work/alaw-mono.wav" 8000 1 0.02 -e a-law
tone "$work/ima-adpcm-mono.wav" 22050 1 0.05 -e ima-adpcm
tone "$work/ms-adpcm-stereo.wav" 22050 2 0.05 -e ms-adpcm
tone "$work/gsm-mono.wav" 8000 1 0.05 -e gsm-full-rate
tone "$work/s16-quad.wav" 11025 4 0.01 -b 16 -e signed-integer
tone "$work/s16-5.1.wav" 11025 6 0.01 -b 16 -e signed-integer
tone "$work/s16-3ch.wav" 11025 3 0.01 -b 16 -e signed-integer
tone "$work/s16-mono-1000hz.wav" 1000 1 0.05 -b 16 -e signed-integer
tone "$work/s16-mono-384khz.wav" 384000 1 0.002 -b 16 -e signed-integer
for layout in u8-mono s16-stereo s24-mono s32-stereo f32-mono f64-stereo ulaw-mono alaw-mono \
    ima-adpcm-mono ms-adpcm-stereo gsm-mono s16-quad s16-5.1 s16-3ch s16-mono-1000hz \
    s16-mono-384khz; do
  cp "$work/$layout.wav" "sound_decoder/seed-$layout.wav"
done
ogg() {  # ogg NAME RATE CHANNELS SECONDS
  tone "$work/$1.wav" "$2" "$3" "$4" -b 16 -e signed-integer
  oggenc -Q -q 0 -o "$work/$1.ogg" "$work/$1.wav" 2>/dev/null
}
ogg vorbis-mono 22050 1 0.1
ogg vorbis-stereo 44100 2 0.1
ogg vorbis-5.1 48000 6 0.05
ogg vorbis-mono-8khz 8000 1 0.1
for layout in vorbis-mono vorbis-stereo vorbis-5.1 vorbis-mono-8khz; do
  cp "$work/$layout.ogg" "sound_decoder/seed-$layout.ogg"
done
cat "$work/vorbis-mono.ogg" "$work/vorbis-stereo.ogg" >sound_decoder/seed-vorbis-chained-rates.ogg
cat "$work/vorbis-mono.ogg" "$work/vorbis-mono.ogg" >sound_decoder/seed-vorbis-chained-same.ogg
cp sound_decoder/seed-s16-stereo.wav sound_decoder/seed-vorbis-stereo.ogg \
  sound_decoder/seed-vorbis-chained-rates.ogg sound_decoder/seed-ima-adpcm-mono.wav file_openers/

# --- pictures through SDL_image: first byte the extension's index in the target
mkdir -p picture_rows
picture() {  # picture INDEX NAME FORMAT CONVERT-OPTIONS...
  index=$1 name=$2 format=$3
  shift 3
  convert -size 5x3 gradient:red-blue "$@" "$format:$work/picture"
  { printf "\\$(printf '%03o' "$index")"; cat "$work/picture"; } >"picture_rows/seed-$name"
}
picture 0 rgb.png PNG24 -alpha off
picture 0 rgba.png PNG32 -alpha set -channel A -evaluate set 50%
picture 0 gray.png PNG8 -colorspace Gray
picture 0 palette.png PNG8 -colors 4
picture 0 rgb48.png PNG48 -depth 16
picture 0 interlaced.png PNG24 -interlace PNG
picture 1 baseline.jpg JPG -quality 80
picture 1 progressive.jpg JPG -interlace JPEG
picture 1 gray.jpg JPG -colorspace Gray
picture 2 picture.gif GIF
picture 3 rgb.tga TGA
picture 3 rle.tga TGA -compress RLE
picture 4 picture.pcx PCX
picture 4 picture-24bit.pcx PCX -type TrueColor
picture 4 picture-1bit.pcx PCX -type Bilevel
picture 5 picture.tif TIF -compress None
picture 6 picture.xpm XPM -colors 4
picture 7 picture.ppm PPM
picture 7 picture.pgm PGM
picture 7 picture.pbm PBM
picture 0 bmp-by-magic.bmp BMP3

# --- BMP files read through their path (the reader's own seeds, plus a few layouts)
mkdir -p bmp_file
cp bmp_reader/* bmp_file/
convert -size 5x3 gradient:red-blue -type TrueColor BMP3:bmp_file/seed-24bit-odd-width.bmp
convert -size 4x4 gradient:red-blue -type TrueColor BMP3:bmp_file/seed-24bit-square.bmp
convert -size 5x3 gradient:red-blue -alpha set BMP:bmp_file/seed-32bit-v5.bmp

# --- every common BMP layout, for the reader from memory and through a path:
# ImageMagick's (core, 40- and 124-byte headers; 1, 4, 8 bits with their table,
# run-length 8, 16-bit bit fields, 32 bits with alpha), then the writer's own
# (52-, 56- and 108-byte headers, top-down, 32 bits plain, 16-bit 5-5-5 plain,
# run-length 4, a short colour table) and the WAV layouts sox does not write
# (chunks before fmt and data, a cut file, data lengths 0 and 0xFFFFFFFF, the
# extensible header on 16-bit stereo, a zero block align).
bmp() {  # bmp NAME SIZE OUTPUT-FORMAT CONVERT-OPTIONS...
  name=$1 size=$2 format=$3
  shift 3
  convert -size "$size" gradient:red-blue -swirl 90 "$@" "$format:$work/layout.bmp"
  cp "$work/layout.bmp" "bmp_reader/seed-$name.bmp"
  cp "$work/layout.bmp" "bmp_file/seed-$name.bmp"
}
bmp 24bit-core-header 5x3 BMP2 -type TrueColor
bmp 4bit-core-header 5x3 BMP2 -colors 16 -type Palette
bmp 1bit-palette 5x3 BMP3 -type Bilevel
bmp 4bit-palette 5x3 BMP3 -colors 16 -type Palette
bmp 8bit-palette 16x16 BMP3 +noise Random -colors 200 -type Palette -compress None
bmp 8bit-rle 16x16 BMP3 +noise Random -colors 200 -type Palette -compress RLE
bmp 4bit-124-header 5x3 BMP -colors 16 -type Palette
bmp 24bit-124-header 5x3 BMP -type TrueColor
bmp 16bit-565-fields 5x3 BMP -define bmp:subtype=RGB565
bmp 16bit-555-fields 5x3 BMP -define bmp:subtype=RGB555
bmp 32bit-alpha-fields 5x3 BMP -type TrueColorAlpha
mkdir -p "$work/bmp" "$work/wav"
convert -size 5x3 gradient:red-blue -type TrueColor BMP3:"$work/24bit.bmp"
tone "$work/s16.wav" 22050 2 0.02 -b 16 -e signed-integer
python3 ../seed_layouts.py "$work/24bit.bmp" "$work/s16.wav" "$work/bmp" sound_decoder \
  sound_decoder
cp "$work"/bmp/* bmp_reader/
cp "$work"/bmp/* bmp_file/

# --- fonts: first byte the size; TrueType, CFF OpenType, WOFF, Type 1
mkdir -p font_face
charset="!?#\$%&'()*+,-./:;<=>[]@"'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789éèîêôûâàïùç|{}²£_§µ"\'
# The same characters as Windows-1252 bytes, as the toolkit's texts hold them.
charset1252="$(printf '%s' "$charset" | iconv -f UTF-8 -t WINDOWS-1252)"
subset() { "$(command -v /usr/bin/python3 || command -v python3)" -m fontTools.subset "$@" 2>/dev/null; }
subset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --text="Aa1é" --output-file="$work/tiny.ttf"
subset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --text="Aa1é" --no-hinting \
  --output-file="$work/tiny-unhinted.ttf"
subset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --text="$charset" \
  --output-file="$work/charset.ttf"
subset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --text="Aa1é" --flavor=woff \
  --output-file="$work/tiny.woff"
subset /usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf --text="Aa1é" \
  --output-file="$work/tiny-cff.otf"
for layout in tiny.ttf tiny-unhinted.ttf charset.ttf tiny.woff tiny-cff.otf; do
  { printf '\024'; cat "$work/$layout"; } >"font_face/seed-$layout"
done
{ printf '\070'; cat /usr/share/fonts/X11/Type1/D050000L.pfb; } >font_face/seed-type1.pfb

# --- glyph atlas: width (two bytes, little-endian), size, charset
mkdir -p glyph_atlas
atlas() {  # atlas HEADER-BYTES CHARSET-FORMAT NAME [ARGUMENTS...]
  header=$1 format=$2 name=$3
  shift 3
  { printf "$header"; printf "$format" "$@"; } >"glyph_atlas/seed-$name"
}
atlas '\000\002\066' "%s" default-charset-512 "$charset1252"
atlas '\144\000\066' "%s" default-charset-100 "$charset1252"
atlas '\377\003\066' "%s" default-charset-1024 "$charset1252"
atlas '\020\000\006' "AWiy" narrow-small
atlas '\000\004\077' "%s%s" full-picture "$charset1252" "$charset1252"
atlas '\000\001\014' 'a b\tc\000d' blanks-and-zero

# --- settings writer: key, zero, value, zero, file
mkdir -p settings_writer
setting() {  # setting KEY VALUE FILE-AS-PRINTF-FORMAT NAME
  { printf '%s' "$1"; printf '\000'; printf '%s' "$2"; printf '\000'; printf "$3"; } \
    >"settings_writer/seed-$4"
}
setting volume 5 'volume = 3\r\nname = Zentrova // comment\r\n' crlf
setting name "$(printf 'Zo\351')" 'name=a\nname = b\nother=1\n' lf-key-twice
setting level 2 '// only a comment\rlevel=1\rspeed=4' cr-no-final-end
setting missing 7 'a = 1\r\n' absent-key
setting a 'x=y' 'a = 1\r\nb = 2\r\n' value-with-equals
setting ' spaced ' v ' spaced =1\r\n' spaced-key
setting k v '' empty-file

# --- batch route: one command per line
mkdir -p batch_route
batch() { printf "$1" >"batch_route/seed-$2"; }
batch 'copy "a b.txt" c.txt\ndel *.tmp\n' plain
batch 'echo 100%% done > "out file.txt"\nexit' percent-redirect
batch 'dir && echo ok || echo ko\n(echo a\necho b) | sort' separators-groups
batch '@echo off\necho caf\351 \350 \"quoted\"\n' letters-at-sign
batch 'prog.exe "a\\\\" b\\"c $HOME `id` ;x\n' shell-bytes

# --- path-based openers: texts and settings besides the sounds above
printf 'volume = 3\r\nname = Zentrova // comment\r\n' >file_openers/seed-settings-crlf.txt
printf 'word 12 -3.5\nline two\r\nvalue = 7\r' >file_openers/seed-text-mixed-ends.txt
printf 'caf\351\000after zero' >file_openers/seed-text-zero-byte.txt

# --- line-end layouts of the text parsers of today's targets
for target in text_reader settings sheet_description records; do
  mkdir -p "$target"
  printf 'a = 1\nb = 2\n' >"$target/seed-lf.txt"
  printf 'a = 1\r\nb = 2\r\n' >"$target/seed-crlf.txt"
  printf 'a = 1\rb = 2\r' >"$target/seed-cr.txt"
  printf 'a = 1\nb = caf\351' >"$target/seed-no-final-end-1252.txt"
done
printf '%%%%%%%%%%%%%%%%%% LIGNE 1 %%%%%%%%%%%%%%%%\r\n\r\nyup    =3\r\nyalign =20\r\nydown  =30\r\n\r\nA 1 12\r\nB 15 27 13.5\r\n' \
  >sheet_description/seed-atlas-row.txt
