#!/usr/bin/env bash
# Fuzzes the pack reader for a bounded time (default 60 s; FUZZ_SECONDS=N to change).
#   scripts/fuzz.sh            build with clang into build/fuzz/, seed a corpus, run
# The corpus starts from hand-made packs (empty, a few entries, D = 41, duplicates) and, when
# the game's data is built, from its real packs. Findings land in build/fuzz/findings/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${TILVAN_FUZZ_DIR:-$ROOT/build/fuzz}"
SECONDS_TO_RUN="${FUZZ_SECONDS:-60}"

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$OUT" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILVAN_FUZZ=ON >/dev/null
cmake --build "$OUT" --target pak_fuzz -j2

CORPUS="$OUT/corpus"
FINDINGS="$OUT/findings"
mkdir -p "$CORPUS" "$FINDINGS"
/usr/bin/python3 - "$CORPUS" <<'PY'
import struct, sys, os
out = sys.argv[1]
def rec(size, off, name):
    return struct.pack('<II', size, off) + name.encode().ljust(32, b'\0')[:32]
def pack(entries, d=None):
    n = len(entries)
    base = 7 + 40 * n
    dirs, data = b'', b''
    for name, body in entries:
        dirs += rec(len(body), base + len(data), name)
        data += body
    return b'KPK' + struct.pack('<I', 40 * n if d is None else d) + dirs + data
seeds = {
    'empty': b'KPK\0\0\0\0',
    'one': pack([('a.png', b'\x89PNG....')]),
    'two41': pack([('x', b'first'), ('y', b'second')], d=41),
    'dups': pack([('n' * 31, b'one'), ('n' * 31, b'two')]),
    'short': b'KPK\x28\0',
}
for k, v in seeds.items():
    open(os.path.join(out, k), 'wb').write(v)
PY
DATA="${TILVAN_DATA_DIR:-$ROOT/build/game/data}"
for pack in "$DATA/shaders.kpk"; do
    [ -f "$pack" ] && cp "$pack" "$CORPUS/real-$(basename "$pack")"
done

echo "fuzz: running pak_fuzz for ${SECONDS_TO_RUN}s"
"$OUT/tools/fuzz/pak_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$FINDINGS/" "$CORPUS" 2>&1 | tee "$OUT/fuzz.log" | grep -E "^#|stat::|ERROR|SUMMARY|Done" | tail -n 12
if ls "$FINDINGS"/crash-* "$FINDINGS"/leak-* "$FINDINGS"/oom-* "$FINDINGS"/timeout-* >/dev/null 2>&1; then
    echo "fuzz: FINDINGS in $FINDINGS"
    exit 1
fi
echo "fuzz: no findings"
