#!/usr/bin/env bash
# Plays the piece from asset sets that each carry one hostile change, under a virtual X server with a
# click every second, then ends the player with SIGTERM. For each set it prints whether the player was
# still running when the play time was up, the lines it logged about the bad data, and how long SIGTERM
# took to end it (a player stopped by a fatal error shows its message box, which SIGTERM must end too),
# and how many of its processes were left after it ended (the message box runs in one of its own).
#
#   bench/hostile-play.sh [--seconds N] [player arguments...]
#
# The sets are made from the build's own demo assets:
#   shape      a shape of 2,000 curves through points at ±2^31 twips
#   glow       a glow of blur and strength 1e9 and quality 2^31-1
#   shadow     a drop shadow of blur and strength 1e9 and quality 2^31-1
#   text       a static text 2^31 twips high whose glyph records point past its font
#   design     a data file whose design size is 16384 x 16384
#   document   a library document cut short
# and sets that lead out of the asset folder, which the player must refuse by name, reading nothing of the
# files beside the folder (a data file and a loading document that differ from the set's own):
#   rootclimb  the default manifest's rootPath climbs out through a folder that exists ("sub/../../../..")
#   rootlink   its rootPath is a link to "/" ("top/etc") and the data file's record names "passwd"
#   scheme     the loading library's document is "x://../../../outside.json", with a folder "x:" in the set
#   up         the data file's record climbs out ("../../data/vorpelline.dat")
#   absolute   the data file's record names the file beside the folder by its absolute path
#   filelink   the data file is a link to the file beside the folder
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

source "$root/bench/play-in-x.sh"
play_in_x "$0" seconds 15 "$@"
seconds=$count

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
assets="$root/build/release/assets"
mkdir "$work/sets"

# A copy of the assets with the main library's document (or the data file) changed by a perl program.
make_set() {
  local name=$1 target=$2 program=$3
  local dir="$work/sets/$name"
  cp -r "$assets" "$dir"
  if [ "$target" = data ]; then
    perl -0pi -e "$program" "$dir/data/vorpelline.dat"
    return
  fi
  mkdir "$dir/unzipped"
  (cd "$dir/unzipped" && unzip -q ../lib/vorpelline.zip)
  perl -0pi -e "$program" "$dir/unzipped/vorpelline.json"
  local size
  size=$(wc -c <"$dir/unzipped/vorpelline.json")
  perl -0pi -e 's/("id":"vorpelline\.json","path":"vorpelline\.json","type":"TEXT","size":)\d+/${1}'"$size"'/' \
    "$dir/unzipped/library.json"
  rm "$dir/lib/vorpelline.zip"
  (cd "$dir/unzipped" && zip -q -r ../lib/vorpelline.zip .)
  rm -r "$dir/unzipped"
}

curves=$(perl -e 'my @c = (1, 16711680, 1, 8, -2147483648, -2147483648);
  for my $i (0 .. 1999) { my $a = $i % 2 ? 2147483647 : -2147483648; my $b = $i % 3 ? -2147483648 : 2147483647;
    push @c, 4, $a, $b, $b, $a } push @c, 5; print join(",", @c)')
make_set shape library 's/("id":10,"commands":)\[[^\n]*\]\}/${1}['"$curves"']}/'
make_set glow library 's/\[3,16777164,1,6,6,2,1,false,false\]/[3,16777164,1,1e9,1e9,1e9,2147483647,false,false]/g'
make_set shadow library 's/\[2,4,45,0,0\.5,8,8,1,1,false,false,false\]/[2,4,45,0,0.5,1e9,1e9,1e9,2147483647,false,false,false]/g'
make_set text library 's/"fontHeight":960,"offset":\[0,0\],"glyphs":\[[^\]]*\],"advances":\[[^\]]*\]/"fontHeight":2147483647,"offset":[0,0],"glyphs":[999999,-5,0,0],"advances":[600]/'
make_set design data 's/\{"width":\d+,"height":\d+\}/{"width":16384,"height":16384}/'
make_set document library 's/.{200}\z//s'

# The files beside the folder: a data file of another design size, the loading library's own document.
mkdir "$work/data"
perl -0pe 's/\{"width":\d+,"height":\d+\}/{"width":320,"height":200}/' "$assets/data/vorpelline.dat" >"$work/data/vorpelline.dat"
unzip -p "$assets/lib/loading.zip" loading.json >"$work/outside.json"
# A copy of the assets changed by a shell program run in it (with `work` set).
make_escape() {
  cp -r "$assets" "$work/sets/$1"
  (cd "$work/sets/$1" && work="$work" bash -euc "$2")
}
make_escape rootclimb 'mkdir manifest/sub
  perl -pi -e '"'"'s{"rootPath":"\.\."}{"rootPath":"sub/../../../.."}'"'"' manifest/default.json'
make_escape rootlink 'ln -s / manifest/top
  perl -pi -e '"'"'s{"rootPath":"\.\."}{"rootPath":"top/etc"}; s{"path":"data/vorpelline\.dat"}{"path":"passwd"}'"'"' manifest/default.json'
make_escape scheme 'mkdir x: unzipped
  (cd unzipped && unzip -q ../lib/loading.zip)
  perl -pi -e '"'"'s{"libraryArgs":\["loading\.json"}{"libraryArgs":["x://../../../outside.json"}'"'"' unzipped/library.json
  rm lib/loading.zip
  (cd unzipped && zip -q -r ../lib/loading.zip .)
  rm -r unzipped'
make_escape up 'perl -pi -e '"'"'s{"path":"data/vorpelline\.dat"}{"path":"../../data/vorpelline.dat"}'"'"' manifest/default.json'
make_escape absolute 'perl -pi -e "s{\"path\":\"data/vorpelline\\.dat\"}{\"path\":\"$work/data/vorpelline.dat\"}" manifest/default.json'
make_escape filelink 'ln -sf "$work/data/vorpelline.dat" data/vorpelline.dat'

printf '%-9s %-8s %-9s %-5s %s\n' set running sigterm left "logged about the data"
for dir in "$work"/sets/*/; do
  name=$(basename "$dir")
  log="$work/$name.log"
  start_player "$dir" "$log" "$log" "${player_args[@]}"
  find_window "$player" 50
  for _ in $(seq 1 "$seconds"); do
    if [ -n "$window" ] && kill -0 "$player" 2>/dev/null; then
      eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" || true
      xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT / 2)) click 1 2>/dev/null || true
    fi
    sleep 1
  done
  running=no
  kill -0 "$player" 2>/dev/null && running=yes
  kill -TERM "$player" 2>/dev/null || true
  wait_end "$player"
  ended="${took}ms"
  [ "$status" = stuck ] && ended="stuck"
  sleep 0.2
  # What the player started and left running: the rest of its process group (not counting a process that
  # has ended and waits to be reaped), then ended by the group's id.
  left=$(pgrep -c -g "$player" -r R,S,D,T,t || true)
  kill -KILL -- "-$player" 2>/dev/null || true
  # What the player said about the data: refusals, skipped objects and errors, not its own progress lines.
  said=$(grep -E "not drawn|ERROR|Error|Invalid|AnimeError|refused|outside" "$log" | sort | uniq -c |
    sed 's/^ *//' | paste -sd ';' - || true)
  printf '%-9s %-8s %-9s %-5s %s\n' "$name" "$running" "$ended" "${left:-0}" "${said:-(nothing)}"
done
