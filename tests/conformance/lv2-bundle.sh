#!/usr/bin/env bash
# Checks the built LV2 bundle with the LV2 tools a Linux user has (lilv-utils): the plug-in is
# listed, has no audio input, two audio outputs and one event input, writes exactly the
# parameters that karun-render lists from the parameter table, and offers the factory presets
# only. Usage: lv2-bundle.sh <folder holding KARUN.lv2> <karun-render> <plug-in URI>
set -euo pipefail
lv2_dir=$(cd "$1" && pwd) # lilv needs an absolute path
render=$2
uri=$3

fail() {
    echo "lv2-bundle: $*" >&2
    exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export LV2_PATH="$lv2_dir"

lv2ls >"$scratch/list.txt"
grep -qxF "$uri" "$scratch/list.txt" || fail "lv2ls does not list $uri (it lists: $(tr '\n' ' ' <"$scratch/list.txt"))"

lv2info "$uri" >"$scratch/info.txt" || fail "lv2info $uri failed"

# Ports: each "Port N:" block lists its types on the following lines.
awk '
    /^\tPort [0-9]+:/ { if (types != "") print types; types = ""; next }
    /^\t\tType:/ || (types != "" && /^\t\t +http/) { types = types " " $NF; next }
    /^\t\t[A-Z]/ { if (types != "") { print types; types = "" } }
    END { if (types != "") print types }
' "$scratch/info.txt" >"$scratch/ports.txt"
audio_out=$(grep 'AudioPort' "$scratch/ports.txt" | grep -c 'OutputPort' || true)
audio_in=$(grep 'AudioPort' "$scratch/ports.txt" | grep -c 'InputPort' || true)
atom_in=$(grep 'atom#AtomPort' "$scratch/ports.txt" | grep -c 'InputPort' || true)
[ "$audio_out" = 2 ] || fail "expected 2 audio outputs, lv2info shows $audio_out"
[ "$audio_in" = 0 ] || fail "expected no audio input, lv2info shows $audio_in"
[ "$atom_in" = 1 ] || fail "expected one event (atom) input, lv2info shows $atom_in"

# The event input takes MIDI, and the parameters are exactly those of the table.
lv2info -p "$scratch/plugin.ttl" "$uri" >/dev/null
grep -q 'atom#supports> <http://lv2plug.in/ns/ext/midi#MidiEvent>' "$scratch/plugin.ttl" ||
    fail "the event input does not take MIDI"
awk '/patch#writable>/ { on = 1 } on { while (match($0, /<urn:[^>]*>/)) { print substr($0, RSTART + 1, RLENGTH - 2); $0 = substr($0, RSTART + RLENGTH) } } on && /;[[:space:]]*$/ { on = 0 }' \
    "$scratch/plugin.ttl" | sed "s|^$uri:||" | sort >"$scratch/writable.txt"
"$render" --list-params | cut -f2 | sort >"$scratch/table.txt"
[ "$(wc -l <"$scratch/table.txt")" -gt 0 ] || fail "karun-render --list-params printed nothing"
if ! diff "$scratch/table.txt" "$scratch/writable.txt" >"$scratch/diff.txt"; then
    cat "$scratch/diff.txt"
    fail "the bundle's parameters differ from the table (< table only, > bundle only)"
fi

# Presets: the factory programs of karun-render's list, and no user slot.
sed -n '/^\tPresets:/,/^$/p' "$scratch/info.txt" | sed -e 's/^\tPresets://' -e 's/^[[:space:]]*//' |
    sed '/^$/d' | sort >"$scratch/presets.txt"
"$render" --list-presets | cut -f2 | head -n 100 | sort >"$scratch/factory.txt"
if ! diff "$scratch/factory.txt" "$scratch/presets.txt" >"$scratch/diff.txt"; then
    head -n 20 "$scratch/diff.txt"
    fail "the bundle's presets differ from the 100 factory presets (< factory only, > bundle only)"
fi

echo "lv2-bundle: $uri listed; 2 audio outputs, 1 MIDI input, $(wc -l <"$scratch/writable.txt") parameters, $(wc -l <"$scratch/presets.txt") presets"
