#!/usr/bin/env bash
# Writes the seed corpora that need no compiled writer: images through netpbm and cjpeg, zip bundles
# through Info-ZIP and the demo generator's own bundles, fonts through hb-subset, manifests and texts
# written here. Run from the top of the tree after a build (it reads the generated demo assets from
# build/test/assets):
#   fuzz/corpus/make.sh fuzz/corpus
# The audio seeds come from make-audio.cpp (see there).
set -euo pipefail
out=$(realpath "$1"); assets=$(realpath build/test/assets)
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
seed() { mkdir -p "$out/$1"; cat > "$out/$1/$2"; }

# Images: every PNG colour type, 16-bit and interlaced variants; baseline, progressive and grey JPEGs.
cd "$tmp"
printf 'P3\n3 2\n255\n255 0 0 0 255 0 0 0 255\n12 200 40 0 0 0 255 255 255\n' > rgb.ppm
printf 'P2\n3 2\n65535\n12336 65535 0 1000 30000 50000\n' > grey16.pgm
printf 'P7\nWIDTH 2\nHEIGHT 2\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n' > rgba16.pam
for i in $(seq 0 31); do printf "\\$(printf %o $(( (i * 37) % 256 )))"; done >> rgba16.pam
pamtopng rgb.ppm | seed fuzz_png rgb8.png
pamtopng grey16.pgm | seed fuzz_png grey16.png
pamtopng rgba16.pam | seed fuzz_png rgba16.png
pamtopng -interlace rgba16.pam | seed fuzz_png rgba16-interlaced.png
pamtopng -transparent=rgb:ff/00/00 rgb.ppm | seed fuzz_png rgb-trns.png
ppmtopgm rgb.ppm | pamtopng | seed fuzz_png grey8.png
cjpeg -quality 80 rgb.ppm | seed fuzz_jpeg baseline.jpg
cjpeg -progressive rgb.ppm | seed fuzz_jpeg progressive.jpg
cjpeg -grayscale rgb.ppm | seed fuzz_jpeg grey.jpg
mkdir -p "$out/fuzz_image_decode" && cp "$out"/fuzz_png/*.png "$out"/fuzz_jpeg/*.jpg "$out/fuzz_image_decode/"
printf '\x0a\x0a\x00\x01\x03\x00RGBARGBARGBA' | seed fuzz_bmp small

# Zip bundles: stored, deflated, written from a pipe, and the demo generator's two bundles.
mkdir -p z/sub && printf 'hello' > z/a.txt && printf '{"assets":[]}' > z/sub/library.json
(cd z && zip -qr ../deflated.zip . && zip -qr0 ../stored.zip .)
seed fuzz_zip_bundle deflated.zip < deflated.zip
seed fuzz_zip_bundle stored.zip < stored.zip
seed fuzz_zip_bundle loading.zip < "$assets/lib/loading.zip"

# Manifests, library records and value text.
seed fuzz_manifest demo.json < "$assets/manifest/default.json"
seed fuzz_manifest_file demo.json < "$assets/manifest/default.json"
unzip -p "$assets/lib/loading.zip" library.json | seed fuzz_bundle_library loading.json
printf '{"name":"x","rootPath":"r","version":2,"libraryType":null,"libraryArgs":[],"assets":[{"id":"a","path":"a.txt","type":"TEXT","size":4,"preload":true},{"id":"s","pathGroup":["c.wav"],"type":"SOUND"}]}' | seed fuzz_bundle_library records.json
printf '{"version":1,"assets":"aoy4:pathy5:a.txty4:typey4:TEXTy2:idR1gh","rootPath":"sub"}' | seed fuzz_manifest version1.json
# Ways out of the asset folder: a root path that climbs, an absolute one, a path that climbs behind a scheme.
climbs='{"rootPath":"sub/../../..","assets":[{"id":"a","path":"a.txt","type":"TEXT","preload":true}]}'
printf '%s' "$climbs" | seed fuzz_manifest root-climbs.json
printf '%s' "$climbs" | seed fuzz_manifest_file root-climbs.json
printf '{"assets":[{"id":"a","path":"x://../../../a.txt","type":"TEXT"},{"id":"g","pathGroup":["ok.ogg","x:/../../b.ogg"],"type":"SOUND"}]}' |
  seed fuzz_manifest scheme-up.json
printf '{"rootPath":"/","assets":[{"id":"a","path":"etc/passwd","type":"TEXT"}]}' | seed fuzz_manifest_file root-absolute.json
printf '{"rootPath":"..","assets":[{"id":"a","path":"x://../../../a.txt","type":"TEXT"}]}' | seed fuzz_manifest_file scheme-up.json
printf 'aoy4:pathy5:a.txty4:typey4:TEXTgh' | seed fuzz_value_text list
printf 'oy1:ai5y1:bd1.5y1:cny1:dtg' | seed fuzz_value_text object

# JSON, text and small binary inputs.
printf '{"a":[1,2.5,-3e10,true,null,"\\u00e9\\ud83d\\ude00"],"b":{"c":{}}}' | seed fuzz_json object.json
printf '[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]' | seed fuzz_json nested.json
printf 'SGVsbG8sIHdvcmxkIQ==' | seed fuzz_base64 hello
printf '\x00hello' | gzip -c | { printf '\x01'; cat; } | seed fuzz_decompress gzip
# A gzip member ("hello") and one byte after it: once read past the end of the input.
printf '\x01\x1f\x8b\x08\x00\x00\x00\xa1\x00\x00\x03\x63\xc8\x48\xcd\xc9\xc9\x07\x00\x38\xf0\xf0\x41\x06\x00\x00\x00\x7e' |
  seed fuzz_decompress gzip-one-byte-after
printf 'a=1&b=%%20x y' | seed fuzz_url_query query
printf 'normal' | seed fuzz_display_tree name
printf 'multiply\n\x00\x00\x01\x01\x01\x05\x06\x05\x01\x00\x02\x03' | seed fuzz_display_tree tree
printf 'bottomRight\n\x00\x00\x01\x00\x01\x02\x00\x02\x03\x06\x02\x05\x02\x00\x01\x01\x03\x10\x05\x00\xf0\x08\x02\x01' | seed fuzz_display_tree moves
printf '  -12.5e3' | seed fuzz_object_conversions number
printf '\x01\x00\x00\x00\x00\x05hello\x0a\x0b\x01\x03a\x04\x01' | seed fuzz_byte_array read
printf 'width=640\0height=480\0fullscreen\0x=0x10' | seed fuzz_arguments args
printf 'OpenGL ES 3.2 Mesa 22.3.6' | seed fuzz_gl_version es
printf 'Content-Type: text/plain' | seed fuzz_http_header line
printf '\x05\x05\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f' | seed fuzz_pixel_ops ops
printf '\x00\x00\x00\x41\x00\x02\x00\x02\x01\x02\x03\x04' | seed fuzz_glyph_records one
printf '\x00\x03\x00\x00\x01\x00\x00\x00' | seed fuzz_event_translate key
printf '\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' | seed fuzz_font empty-sfnt
# Fonts: a few glyphs of the installed Debian fonts (hb-subset, from libharfbuzz-bin), hinting kept, so
# the seeds stay small and the font reader sees real outlines, composites, kerning and bytecode.
fonts=/usr/share/fonts/truetype
subset() { hb-subset --output-file="$out/fuzz_font/$1" --text="$2" "$fonts/$3"; }
subset liberation-sans.ttf 'AVaw fi0' liberation2/LiberationSans-Regular.ttf
subset liberation-serif-italic.ttf 'Qyß' liberation2/LiberationSerif-Italic.ttf
subset dejavu-sans-bold.ttf 'Ag&é%' dejavu/DejaVuSans-Bold.ttf
subset dejavu-mono.ttf 'A{}' dejavu/DejaVuSansMono.ttf

# Text layout: bytes that pick the width, wrap, field type, units of text and the format ranges.
printf '\x3c\x01\x00\x3c\x05\x06\x00\x03\x05\x05\x00\x03\x01\x08\x09\x03\x05\x06\x00\x03\x05\x05\x00\x03\x01\x08\x09\x03\x05\x06\x00\x03\x05\x05\x00\x03\x01\x08\x09\x03\x05\x06\x00\x03\x05\x05\x00\x03\x01\x08\x09\x03\x05\x06\x00\x03\x05\x05\x00\x03\x01\x08\x09\x03\x0a\x01\x14' | seed fuzz_text_layout breaks
printf '\x46\x01\x00\x50\x00\x01\x03\x00\x02\x03\x01\x00\x03\x00\x00\x03\x00\x01\x03\x00\x02\x03\x01\x00\x03\x00\x00\x03\x00\x01\x03\x00\x02\x03\x01\x00\x03\x00\x00\x03\x00\x01\x03\x00\x02\x03\x01\x00\x03\x00\x00\x03\x00\x01\x03\x00\x02\x03\x01\x00\x03\x00\x00\x03\x00\x01\x03\x00\x02\x03\x01\x00\x03\x00\x00\x03\x00\x01\x03\x00\x02\x03\x01\x00\x03\x00\x00\x03\x1e\x0c\x02\x0a\x04' | seed fuzz_text_layout justify
printf '\x32\x01\x00\x28\x00\x03\x01\x02\x03\x00\x01\x02\x03\x03\x00\x01\x00\x03\x01\x02\x03\x00\x01\x02\x03\x03\x00\x01\x00\x03\x01\x02\x03\x00\x01\x02\x03\x03\x00\x01\x14\xff\x0c\x00\x00\x00' | seed fuzz_text_layout plain
printf '\x1e\x01\x01\x32\x0a\x0b\x03\x0b\x0a\x00\x08\x0a\x0b\x0a\x0b\x03\x0b\x0a\x00\x08\x0a\x0b\x0a\x0b\x03\x0b\x0a\x00\x08\x0a\x0b\x0a\x0b\x03\x0b\x0a\x00\x08\x0a\x0b\x0a\x0b\x03\x0b\x0a\x00\x08\x0a\x0b\x05\x07\x1e\x64\x04\x02\x08\x14\x0a' | seed fuzz_text_layout surrogates

# The animation library as the player loads it: each demo bundle's files, in archive order, as
# "@@ name" lines each followed by the file's bytes.
for lib in loading vorpelline; do
  first=1
  for name in $(unzip -Z1 "$assets/lib/$lib.zip"); do
    if [ $first = 1 ]; then printf '@@ %s\n' "$name"; else printf '\n@@ %s\n' "$name"; fi
    first=0
    unzip -p "$assets/lib/$lib.zip" "$name"
  done | seed fuzz_played_library "$lib"
done
# A manifest whose document is not in the bundle: the document reads as no text at all.
unzip -p "$assets/lib/loading.zip" library.json | { printf '@@ library.json\n'; cat; } | seed fuzz_played_library missing-document

# Loader bytes: pictures and a zip bundle.
mkdir -p "$out/fuzz_loader_bytes"
cp "$out/fuzz_png/rgb-trns.png" "$out/fuzz_jpeg/baseline.jpg" "$out/fuzz_zip_bundle/stored.zip" "$out/fuzz_loader_bytes/"
unzip -p "$assets/lib/vorpelline.zip" images/moon_alpha.png | seed fuzz_loader_bytes moon_alpha.png

# URL answers: the data format (0 binary, 1 text, 2 variables), the transfer's ending (an index into the
# target's table: 0 is status 200, 6 status 403, 7 status 404, 12 a failed connection), how many of the
# body's first lines are header lines, then the body.
printf '\x01\x00\x02Content-Type: text/plain; charset=utf-8\nContent-Length: 16\nh\xc3\xa9llo, w\xc3\xb6rld \xe2\x9c\x93' | seed fuzz_url_response text
printf '\x02\x00\x00a=1&b=%%20x+y&c' | seed fuzz_url_response variables
unzip -p "$assets/lib/loading.zip" loading/bar_frame.png | { printf '\x00\x01\x00'; cat; } | seed fuzz_url_response binary
printf '\x01\x06\x01Server: x\n403 Forbidden' | seed fuzz_url_response forbidden
printf '\x00\x07\x00' | seed fuzz_url_response not-found-empty
printf '\x01\x0c\x00' | seed fuzz_url_response failed
