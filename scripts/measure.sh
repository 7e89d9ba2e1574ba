#!/usr/bin/env bash
# What the game costs in a window under Xvfb (Mesa's software GL), with the machine's load beside it.
#
#   scripts/measure.sh [options] SCREENS   SCREENS: menu, space, planet or battle, or a road of them separated by
#                                          commas (space,planet,battle,planet); each is left alone for a while and
#                                          one line gives its frames per second, cores (the whole process, and the
#                                          game thread alone) and peak memory (VmHWM) so far; the last lines
#                                          give a bare SDL2 + OpenGL ES window's peak here (the floor), after
#                                          a cleared frame and after one textured quad.
#   scripts/measure.sh [options] --first-pixels
#                                          the time from launch to the main menu's first frame, against a bare
#                                          SDL2 + OpenGL ES window's first frame (bench/barewindow), with no sound
#                                          device and with SDL's dummy audio driver; medians of interleaved runs.
# Options: --build DIR (default build/release, else build/ci), --seconds N (each screen, default 10),
#          --runs N (first pixels, default 7).
# Build first: cmake --preset release && cmake --build --preset release --target vorlune barewindow
set -euo pipefail
cd "$(dirname "$0")/.."

build=""
seconds=10
runs=7
mode=screens
screens=""
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --first-pixels) mode=first; shift ;;
    -h | --help) sed -n '2,16p' "$0"; exit 0 ;;
    *) screens="$1"; shift ;;
    esac
done
if [ -z "$build" ]; then
    build=build/release
    [ -x "$build/vorlune" ] || build=build/ci
fi
game="$build/vorlune"
bare="$build/bench/barewindow"
[ -x "$game" ] || { echo "no game at $game: build it first" >&2; exit 2; }
if [ "$mode" = screens ] && [ -z "$screens" ]; then
    echo "which screen? menu, space, planet, battle or a road like space,planet,battle,planet" >&2
    exit 2
fi
command -v Xvfb >/dev/null || { echo "Xvfb is missing (apt-get install xvfb)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/vorlune-measure-XXXXXX")"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, so runs beside other X servers on the machine do not meet.
exec 9<> <(:)
Xvfb -displayfd 9 -screen 0 1334x750x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 150); do
    if read -r -t 0.1 display <&9 && [ -n "$display" ]; then
        break
    fi
done
exec 9>&-
[ -n "$display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"
unset VORLUNE_BACKEND SDL_VIDEODRIVER

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "machine: $(nproc) cores, load $(load) (1, 5, 15 min); game: $game"

now_ns() { date +%s%N; }

# Starts a program with a fresh documents folder and echoes the number in its first line matching $2.
first_frame_ms() {
    local out="$work/run.log"
    rm -rf "$work/docs" && mkdir -p "$work/docs"
    VORLUNE_DATA_DIR="$work/docs" VORLUNE_MENU_PROBE_MS=0 VORLUNE_LAUNCH_NS="$(now_ns)" "$@" 2>"$out" >/dev/null ||
        true
    grep -m1 -E "^(menu drawn|first frame shown) after" "$out" | sed -E 's/.* after ([0-9.]+) ms.*/\1/'
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

if [ "$mode" = first ]; then
    [ -x "$bare" ] || { echo "no bare window at $bare: build the barewindow target" >&2; exit 2; }
    : >"$work/bare" && : >"$work/nodevice" && : >"$work/dummy"
    for i in $(seq "$runs"); do
        first_frame_ms "$bare" >>"$work/bare"
        # Xvfb has no sound card: SDL tries its real drivers and gives up, as on a machine without a device.
        first_frame_ms env -u SDL_AUDIODRIVER "$game" --windowed >>"$work/nodevice"
        first_frame_ms env SDL_AUDIODRIVER=dummy "$game" --windowed >>"$work/dummy"
        b=$(tail -n1 "$work/bare")
        n=$(tail -n1 "$work/nodevice")
        d=$(tail -n1 "$work/dummy")
        awk -v b="$b" -v n="$n" -v d="$d" 'BEGIN { print n / b > "/dev/stderr" }' 2>>"$work/nodevice.ratio"
        awk -v b="$b" -v d="$d" 'BEGIN { print d / b > "/dev/stderr" }' 2>>"$work/dummy.ratio"
        echo "  run $i: bare $b ms, no device $n ms, dummy $d ms"
    done
    b=$(median <"$work/bare")
    n=$(median <"$work/nodevice")
    d=$(median <"$work/dummy")
    awk -v b="$b" -v n="$n" -v d="$d" 'BEGIN {
        printf "first pixels (median of runs): bare window %.1f ms; menu without a sound device %.1f ms (%.2fx); menu with the dummy audio driver %.1f ms (%.2fx)\n", b, n, n / b, d, d / b }'
    echo "median of the runs' own ratios (each run beside its bare window): without a sound device" \
        "$(median <"$work/nodevice.ratio")x, with the dummy driver $(median <"$work/dummy.ratio")x"
    echo "load after: $(load)"
    exit 0
fi

rm -rf "$work/docs" && mkdir -p "$work/docs"
VORLUNE_DATA_DIR="$work/docs" VORLUNE_SCREENS="$screens" VORLUNE_SCREEN_SECONDS="$seconds" \
    "$game" --windowed 2>"$work/game.log" &
pid=$!
peak=0
while kill -0 "$pid" 2>/dev/null; do
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
    sleep 0.5
done
status=0
wait "$pid" || status=$?
grep -E "^screen |^measure:" "$work/game.log" || true
awk -v kb="$peak" 'BEGIN { printf "peak memory of the run (VmHWM): %.1f MiB\n", kb / 1024 }'
if [ -x "$bare" ]; then
    # The same machine's floor: a bare SDL2 + OpenGL ES window after its first frame.
    bare_peak() { "$bare" "$@" 2>&1 >/dev/null | sed -nE 's/^peak memory \(VmHWM\) ([0-9.]+) MiB$/\1/p' || true; }
    echo "a bare SDL2 + OpenGL ES window's peak memory here: $(bare_peak) MiB after a cleared frame," \
        "$(bare_peak --draw) MiB after one textured quad"
fi
echo "load after: $(load); exit status $status"
[ "$status" -eq 0 ] || { tail -n 20 "$work/game.log" >&2; exit 1; }
