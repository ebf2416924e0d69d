#!/bin/bash
# Two bbgen builds side by side in one run: time and peak memory of each file they make, and
# whether they make the same bytes.
#
#   bbgen-compare.sh OLD_BBGEN NEW_BBGEN WORK_DIR [-j N] [ENDGAME ...]
#
# Without endgames: the 3-4-men set with every fifty-move file (--fifty). With endgames: each one
# made by both (its distance-to-mate file, then its fifty-move file where it has one) from the
# files in WORK_DIR/from, which must hold everything it converts into. Memory is the peak
# resident size (GNU time).
set -euo pipefail
old=$1 new=$2 work=$3
shift 3
threads=4
if [ "${1:-}" = "-j" ]; then
    threads=$2
    shift 2
fi
mkdir -p "$work"

# measure LABEL BBGEN DIR ARGS...: one bbgen run, its wall time and peak memory, and the seconds
# of each file it made (bbgen prints them on a terminal: `script` gives it one).
measure() {
    local label=$1 bin=$2 dir=$3
    shift 3
    script -qec "/usr/bin/time -f '%e %M' -o '$work/time.txt' '$bin' -j $threads -o '$dir' $*" "$work/tty.txt" > /dev/null
    read -r secs kb < "$work/time.txt"
    printf '%-28s %9.1f s %9.0f MB\n' "$label" "$secs" "$((kb / 1024))"
    tr '\r' '\n' < "$work/tty.txt" | grep -a -E '^k[a-z]+ +(mate|fifty) +[0-9.]+ s' |
        awk '{n[$2]++; t[$2] += $3} END {for (k in n) printf "    %-5s %3d files %9.1f s\n", k, n[k], t[k]}'
}

same() {
    local a=$1 b=$2 files=0 differ=0
    for f in "$a"/*.bv?; do
        files=$((files + 1))
        cmp -s "$f" "$b/$(basename "$f")" || { differ=$((differ + 1)); echo "differs: $(basename "$f")"; }
    done
    echo "$files files compared, $differ differ"
}

if [ $# -eq 0 ]; then
    for side in old new; do
        bin=$old; [ $side = new ] && bin=$new
        rm -rf "$work/$side-mate" "$work/$side-fifty"
        mkdir -p "$work/$side-mate"
        measure "$side 3-4 men, mate" "$bin" "$work/$side-mate" --men 4
        cp -r "$work/$side-mate" "$work/$side-fifty"
        measure "$side 3-4 men, fifty (all)" "$bin" "$work/$side-fifty" --men 4 --fifty
    done
    same "$work/old-fifty" "$work/new-fifty"
    exit 0
fi

for eg in "$@"; do
    for side in old new; do
        bin=$old; [ $side = new ] && bin=$new
        dir=$work/$side-$eg
        rm -rf "$dir"
        mkdir -p "$dir"
        for f in "$work"/from/*; do ln -f "$f" "$dir/"; done
        rm -f "$dir/$eg.bvk" "$dir/$eg.bvz"
        measure "$side $eg, mate + fifty" "$bin" "$dir" "$eg"
    done
    for ext in bvk bvz; do
        [ -f "$work/old-$eg/$eg.$ext" ] || continue
        if cmp -s "$work/old-$eg/$eg.$ext" "$work/new-$eg/$eg.$ext"; then echo "$eg.$ext: same bytes"
        else echo "$eg.$ext: DIFFERS"; fi
    done
done
