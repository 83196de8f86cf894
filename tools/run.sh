#!/usr/bin/env bash
# Builds the client as players run it (-O2 with assertions, in ./build-release)
# and runs it with the given arguments. Without arguments it starts the
# project's content server and account service (portal and login server) on
# 127.0.0.1, with a generated build that also holds vl2-mapgen's map as the
# content's playable map, and a generated account whose password is made
# anew for each run; the client patches its archive, checks it, reaches
# Ready and logs in from the command line. Then, on a display, the player
# plays: the character-select screen (the login server's two characters,
# "Hero" and "Ilsa", Play and Create), character creation, the game-load
# screen and the world, where the game server's other agent wanders, until
# the player closes the window or picks Exit on the game menu (Escape).
# Without a display the run plays the tour instead. The game draws with
# OpenGL on a display, in its window titled "Vorlane 2" (full screen on a
# first run, which each run is unless VL_RUN_DATA keeps the settings; a
# window with -windowed; Alt+Enter toggles), and on the null graphics
# device without one, the interface over the world.
#
# With --tour the run plays the tour, tools/tour.txt: a script of a
# player's input (keys, text, pointer moves and clicks, waits for a screen
# or a state) that the client takes as its window's own events, in the
# game's window on a display and on the null graphics device without one.
# It creates a character (Tamsin) step by step, plays it from the
# character-select screen, loads the map, watches vl2-cinegen's cinematic
# and the map cinematic the game server starts (VL_RUN_CINEMATIC=0 leaves
# both out), walks, turns the camera, selects the server's other agent,
# uses skills on it, aims and casts a ground skill and leaves through the
# game menu. --play is the same. The tour prints the views it goes
# through, each map-loader state with its time, the order of one frame's
# advance steps, the camera's pose once a second, what the player's input
# did, the game server's special events as they arrive and, after
# VL_RUN_FRAMES gameplay frames (300), a frame summary: frames, median and
# 99th-percentile frame time, draws and triangles per frame, texture and
# model memory. With VL_RUN_DUMP=1 it prints each scene's frame tree and
# that frame's draw list at the scene's first frame (and again when a
# resize lays the interface out anew). VL_RUN_TOUR names another tour file.
# VL_RUN_SCREENSHOT=FILE.png writes the character-select screen to
# FILE-select.png, the loading screen's last frame to FILE-load.png and the
# world view's frame to FILE.png at the summary (at the window's size, read
# back from the device), on every road; a client that ends sooner prints
# the summary of its frames, and takes the screenshot, then.
#
# With --launch (and no other argument) the run goes the way a player
# starts the game: on a desktop the player logs in through the launcher
# window (the account name and the file holding the password are printed;
# closing the window ends the run), and its Play hands on to the game's
# window, which shows the character-select screen; without a display the
# client logs in with the command line's account options, prints its
# progress, plays the account's character by a click on Play and closes the
# game after a few seconds in the world (tools/tour-launch.txt). The build
# holds the map on both roads.
# The password never appears on a command line: it is in a file only this
# user may read, named by VL_ACCOUNT_PASSWORD_FILE for the server and the
# client. The tours are bounded (VL_RUN_SECONDS, 300); the player's game
# is not. The servers are stopped at the end.
#
# The client keeps its archive and its files in a data folder of the run's
# own, removed at the end, so that runs share nothing; VL_RUN_DATA names a
# folder to keep them in instead (a later run with the same folder goes on
# from there, with the account's options too). VL_RUN_PROGRAMS names a
# folder where the three programs are already built: nothing is built then. Ctrl-C (or SIGTERM) ends the client
# (its last lines and the run's summary still come) and the servers; the
# exit status is the client's (130 after Ctrl-C, 143 after SIGTERM).
#
# VL_RUN_FILES (1 to 300,000, default 300) sets how many files the content
# server generates; at the end the run prints the files patched per second
# of the download, the bytes the client wrote per byte it received, and its
# peak memory. The map played is vl2-mapgen's test_p1.map, whose blocks
# stream in around the camera (its terrain heights in the first);
# VL_RUN_MAP=test.map plays its twin that holds everything in the map file.
# VL_CONTENT_DELVANE_MAP=1 makes the played map a Delvane's (map flag 11):
# the game server's /delvanerun and /delvaneend chat commands then bring up
# the run's HUD status panel and its score summary. VL_CONTENT_DELVANE_HUB=1
# as well makes it the Delvane hub: the game server's /delvanehub then
# names the instance (the hub's button comes up) and opens the hub adjuster.
# VL_CONTENT_MARKED_REGION=1 puts the played map in the marked region: the
# game shows the reduced HUD of its mode (hearts, endurance bar, counters).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VL_RUN_PROGRAMS:-${VL_RELEASE_DIR:-$root/build-release}}"
play=1
# The tour: asked for, or the road without a display.
tour=""
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || tour=1
if [ "${1:-}" = "--launch" ] && [ $# -eq 1 ]; then
  play=""
  tour=""
  shift
elif { [ "${1:-}" = "--tour" ] || [ "${1:-}" = "--play" ]; } && [ $# -eq 1 ]; then
  tour=1
  shift
fi
if [ $# -gt 0 ]; then
  [ -n "${VL_RUN_PROGRAMS:-}" ] || VL_BUILD_DIR="$build" VL_BUILD_TYPE=RelWithAsserts bash "$root/tools/build.sh" Vl2 >&2
  exec "$build/Vl2" "$@"
fi
if [ -z "${VL_RUN_PROGRAMS:-}" ]; then
  VL_BUILD_DIR="$build" VL_BUILD_TYPE=RelWithAsserts bash "$root/tools/build.sh" Vl2 vl2-content-server \
    vl2-login-server vl2-mapgen vl2-cinegen >&2
fi

# The server and the client share the access token; a run of our own makes one.
if [ -z "${VL_CONTENT_ACCESS_TOKEN:-}" ]; then
  VL_CONTENT_ACCESS_TOKEN="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
fi
export VL_CONTENT_ACCESS_TOKEN
limit="${VL_RUN_SECONDS:-300}"
# The player's game (on a display, after the launcher's Play too) runs for
# as long as the player plays (the servers' own limit is their longest, 18
# hours); they are stopped with the run.
timeout_args=(timeout --foreground --kill-after=10 "$limit")
server_seconds=$((limit + 30))
if [ -z "$tour" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  timeout_args=()
  server_seconds=65535
fi
files="${VL_RUN_FILES:-300}"

# The run's cost from GNU time's record (wall and CPU seconds, peak resident
# KiB, 512-byte blocks written to disk) and the client's download summary
# line: files per second of the download, bytes written per byte received,
# peak memory.
summarize() {
  local usage="$1" client="$2" wall user sys peak blocks downloads received ms
  [ -s "$usage" ] || return 0
  read -r wall user sys peak blocks _ < <(tail -n 1 "$usage")
  read -r downloads received ms < <(sed -n \
    's/^Vl2: \([0-9]*\) downloads, \([0-9]*\) bytes received in \([0-9]*\) ms.*/\1 \2 \3/p' "$client" | tail -n 1) || true
  awk -v wall="$wall" -v cpu="$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" -v peak="$peak" \
    -v written="$((blocks * 512))" -v files="${downloads:-0}" -v received="${received:-0}" -v ms="${ms:-0}" 'BEGIN {
      printf "run.sh: %d files in %.1f s of download (%.0f files per second); the run took %.1f s, %.1f s of CPU\n",
        files, ms / 1000, (ms > 0 ? files * 1000 / ms : 0), wall, cpu
      printf "run.sh: %.1f MB received, %.1f MB written (%.2f bytes written per byte received)\n",
        received / 1e6, written / 1e6, (received > 0 ? written / received : 0)
      printf "run.sh: peak memory %.1f MiB\n", peak / 1024
    }'
}

work="$(mktemp -d)"
data="${VL_RUN_DATA:-$work/data}"
server_pid=""
login_pid=""
tee_pid=""
cleanup() {
  for pid in "$server_pid" "$login_pid"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  # A crash report would go with the run's folder: the player sees it here.
  if [ -z "${VL_RUN_DATA:-}" ] && [ -s "$data/Vorlane 2/Tolmerin.log" ]; then
    echo "run.sh: the client's crash report ($data/Vorlane 2/Tolmerin.log):" >&2
    cat "$data/Vorlane 2/Tolmerin.log" >&2 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# The client (in the foreground, so the terminal's Ctrl-C reaches it too)
# ends on the same signal; the EXIT trap stops the servers.
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$data"
export XDG_DATA_HOME="$data"
[ -z "${VL_RUN_DATA:-}" ] || echo "run.sh: the client's files are in $data" >&2

content_args=(--files "$files" --seconds "$server_seconds")
# The build holds vl2-mapgen's map on both roads: the launch goes on into
# the game.
mkdir -p "$work/map"
mapgen="$build/tools/vl2-mapgen"
[ -x "$mapgen" ] || mapgen="$build/vl2-mapgen"
if ! "$mapgen" "$work/map" >/dev/null; then
  echo "run.sh: vl2-mapgen could not write the map" >&2
  exit 1
fi
# The cinema files of the screens before play go beside the map's content:
# the server serves them by file id with it.
cinegen="$build/tools/vl2-cinegen"
[ -x "$cinegen" ] || cinegen="$build/vl2-cinegen"
if ! "$cinegen" "$work/map" >/dev/null; then
  echo "run.sh: vl2-cinegen could not write the cinema files" >&2
  exit 1
fi
content_args+=(--map "$work/map/${VL_RUN_MAP:-test_p1.map}")
"$build/vl2-content-server" "${content_args[@]}" >"$work/address" &
server_pid=$!
address=""
# The server generates its files first: a few seconds at 300,000.
for _ in $(seq 1 1200); do
  address="$(head -n 1 "$work/address" 2>/dev/null || true)"
  [ -n "$address" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$address" ]; then
  echo "run.sh: the content server did not start" >&2
  exit 1
fi

# The run's account: a fresh random password in a file of this user only
# (the folder is private too), read by the server and the client.
account="${VL_RUN_ACCOUNT:-player@vorlane.test}"
password_file="$work/account-password"
(umask 077 && od -An -N18 -tx1 /dev/urandom | tr -d ' \n' >"$password_file")
# The play's game server starts a map cinematic once the player is in,
# unless the run leaves the cinematics out.
login_args=()
[ -z "$tour" ] || [ "${VL_RUN_CINEMATIC:-1}" = 0 ] || login_args=(--map-cinematic 31)
# The tour's own script then watches the dialogue scene the game server
# starts after the map cinematic (content 27); another tour file has none.
if [ "${#login_args[@]}" -gt 0 ] &&
   { [ -z "${VL_RUN_TOUR:-}" ] || [ "$VL_RUN_TOUR" = "$root/tools/tour.txt" ]; }; then
  login_args+=(--dialogue-scene 27)
  # ... starts the road's cinematic (521, content 31) as the player is let
  # in, which the tour skips (the server hears 174 skipped 1) ...
  login_args+=(--cinematic 31)
  # ... and answers the map entry notice that the player's flag 0 brings.
  login_args+=(--player-flag 1)
  # ... and the join dialog of the instance the game server offers.
  login_args+=(--instance-offer 1)
  # ... and the guest completion of the hero's quest and its megaphones.
  login_args+=(--quest-and-megaphone 1)
  # ... and a letter in the hero's mailbox, which the tour reads and answers.
  login_args+=(--mail 1)
fi
# VL_RUN_RENAME=NAME: the login server asks the character of that name to
# be renamed before it is played. The tour's new character, Tamsyn, is one
# by default: its Play opens the rename prompt, where the tour names it
# Tamsin.
rename_default=""
if [ -n "$tour" ] && { [ -z "${VL_RUN_TOUR:-}" ] || [ "$VL_RUN_TOUR" = "$root/tools/tour.txt" ]; }; then
  rename_default=Tamsyn
fi
rename="${VL_RUN_RENAME-$rename_default}"
[ -z "$rename" ] || login_args+=(--rename "$rename")
# VL_RUN_GUILD_INVITATION=1: once the player is in, a second guild invites
# the player's account (the guild invitation notice comes up).
[ "${VL_RUN_GUILD_INVITATION:-0}" = 0 ] || login_args+=(--guild-invitation 1)
# VL_RUN_WVW_PENDING_MAP=1: once the player is in, the game server keeps
# the WvW battlefield pending for the player (the WvW button is marked);
# the player's "/battlefield-closed" in the chat takes it away.
[ "${VL_RUN_WVW_PENDING_MAP:-0}" = 0 ] || login_args+=(--wvw-pending-map 1)
# VL_RUN_OVERFLOW=1: the hero's inventory comes with two items in its
# overflow (the overflow notice and the overflow's items dialog come up).
[ "${VL_RUN_OVERFLOW:-0}" = 0 ] || login_args+=(--overflow 1)
# VL_RUN_MAP_LAYERS_LATER=MS: the game server hides the gate's props (the
# trees at the walk's start, standing as the map loads) MS ms after the map
# loads and shows them again MS ms later, through its map layers.
[ -z "${VL_RUN_MAP_LAYERS_LATER:-}" ] || login_args+=(--map-layers-later "$VL_RUN_MAP_LAYERS_LATER")
# VL_RUN_NAME_CHANGE=1: the hero holds a name-change contract (the
# inventory's use button opens the name-change dialog).
[ "${VL_RUN_NAME_CHANGE:-0}" = 0 ] || login_args+=(--name-change 1)
# VL_RUN_APPEARANCE_KITS=1: the hero holds an appearance kit and a
# random-appearance ticket (the inventory's use buttons open their dialogs).
[ "${VL_RUN_APPEARANCE_KITS:-0}" = 0 ] || login_args+=(--appearance-kits 1)
# VL_RUN_OUTFIT=1: the hero's wardrobe shows the outfit Wayfarer, which
# the paper doll wears instead of the armour.
[ "${VL_RUN_OUTFIT:-0}" = 0 ] || login_args+=(--outfit 1)
# The game server's world clock at the player's arrival (HH:MM; 10:00
# without): VL_RUN_WORLD_TIME=23:00 puts the player in at night.
[ -z "${VL_RUN_WORLD_TIME:-}" ] || login_args+=(--world-time "$VL_RUN_WORLD_TIME")
# VL_RUN_GROUP_FINDING=N: the game server offers group finding for the map
# at the hero's move N (the contacts dialog opens on its group-finding page).
[ -z "${VL_RUN_GROUP_FINDING:-}" ] || login_args+=(--group-finding-at-move "$VL_RUN_GROUP_FINDING")
# VL_RUN_MAP_ID=43: the game server puts the player on the content's
# battlefield (a world-versus-world map on the same ground) instead of the
# coast (10): the map info frame shows its participation and track bars.
[ -z "${VL_RUN_MAP_ID:-}" ] || login_args+=(--map "$VL_RUN_MAP_ID")
# In the marked region the game server gives the hero seven of the mode's
# orbs, which its HUD counts.
[ "${VL_CONTENT_MARKED_REGION:-}" != 1 ] || login_args+=(--orbs 7)
# The client's lines go to the terminal and to a file for the summary,
# through a tee; the account service's lines (its game server's among them)
# go through the same tee, so that the terminal shows the two programs'
# lines in the order they were written: a request the client logged before
# it sent it comes before the server's line of its arrival. The terminal's
# Ctrl-C reaches the whole group: the tee ignores it, so that the last lines
# still come through.
exec 3> >(trap '' INT TERM; exec tee "$work/client")
tee_pid=$!
# The account's options (camera, key bindings, interface) the client
# uploads are kept with the client's files: a run with the same VL_RUN_DATA
# starts with them.
VL_ACCOUNT_PASSWORD_FILE="$password_file" "$build/vl2-login-server" --account "$account" \
  --trust "$work/portal-authority.pem" --seconds "$server_seconds" --config-file "$data/account-options" \
  "${login_args[@]}" >"$work/login" 2>&3 &
login_pid=$!
portal="" portal_name="" login="" keys="" game="" upload=""
for _ in $(seq 1 100); do
  if [ "$(wc -l <"$work/login" 2>/dev/null || echo 0)" -ge 6 ]; then
    portal_name="$(sed -n 's/^portal-name //p' "$work/login")"
    portal="$(sed -n 's/^portal //p' "$work/login")"
    login="$(sed -n 's/^login //p' "$work/login")"
    keys="$(sed -n 's/^keys //p' "$work/login")"
    game="$(sed -n 's/^game //p' "$work/login")"
    upload="$(sed -n 's/^upload //p' "$work/login")"
    break
  fi
  kill -0 "$login_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$portal" ] || [ -z "$login" ] || [ -z "$keys" ] || [ -z "$game" ]; then
  echo "run.sh: the account service did not start" >&2
  exit 1
fi
export VL_NET_KEY_PARAMS="$keys" VL_PORTAL_NAME="$portal_name" VL_PORTAL_TRUST_FILE="$work/portal-authority.pem"
# The support dialog's bug reports send their screenshots to the account
# service's upload server.
export VL_BUG_UPLOAD_SERVER="$upload"

# On a desktop the launcher window shows the patching and the login and
# stays until the player closes it; without a display the progress goes to
# the terminal and the command line's account options log in.
# The play logs in from the command line on a display too, and draws with
# OpenGL there.
ui=(-nopatchui -email "$account")
if [ -z "$play" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  ui=()
  echo "run.sh: log in as $account; the password is in $password_file (readable by you only)" >&2
else
  export VL_ACCOUNT_PASSWORD_FILE="$password_file"
fi
# VL_RUN_LOG=1: the client also writes its log, the pages' console lines
# among it, to Vl2.log in its data folder (kept with VL_RUN_DATA).
[ "${VL_RUN_LOG:-0}" = 0 ] || ui+=(-log)
# The game draws with OpenGL on a display and on the null device without
# one.
gfx=gl
# The tour passes through every screen: a character is created first and
# the game shows the client's cinematic and the server's map cinematic.
if [ -n "$tour" ]; then
  export VL_RUN_TOUR="${VL_RUN_TOUR:-$root/tools/tour.txt}"
  export VL_RUN_CINEMATIC="${VL_RUN_CINEMATIC:-1}"
elif [ -n "$play" ]; then
  unset VL_RUN_TOUR
elif [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The launch without a display: Play on the character-select screen.
  export VL_RUN_TOUR="${VL_RUN_TOUR:-$root/tools/tour-launch.txt}"
fi
status=0
# GNU time measures the client (through timeout, which waits for it).
# --foreground: timeout would put the client in a process group of its
# own, out of the terminal's reach. On the terminal's Ctrl-C this script
# waits for the client and sums up before it exits with its status.
trap ':' INT TERM
/usr/bin/time -q -o "$work/usage" -f '%e %U %S %M %O' "${timeout_args[@]}" "$build/Vl2" \
  "${ui[@]}" -gfx "$gfx" -verify -assetsrv "$address" -dat "$data/Vl2.dat" -portal "$portal" -authsrv "$login" \
  -clientPort "${game##*:}" >&3 || status=$?
trap 'exit 130' INT
trap 'exit 143' TERM
# The account service ends with the client (its last lines come through
# the tee before the summary); the tee ends once no one writes to it.
kill "$login_pid" 2>/dev/null || true
wait "$login_pid" 2>/dev/null || true
login_pid=""
exec 3>&-
wait "$tee_pid" 2>/dev/null || true
if [ "$status" -eq 124 ]; then
  echo "run.sh: the client did not end within $limit seconds" >&2
fi
summarize "$work/usage" "$work/client" >&2 || true
exit "$status"
