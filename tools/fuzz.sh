#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer
# on) and runs each for a number of seconds, all at once, niced. Prints per target the
# runs, the coverage of an empty run and of the run, the corpus and the crashes.
#
#   tools/fuzz.sh [-t SECONDS | --long] [-l MAX_LEN] [-j JOBS] [REGEX]
#
#   -t SECONDS  run time of each target (default 60); --long is 600
#   -l MAX_LEN  longest input (default 2048)
#   -j JOBS     targets running at once (default: all)
#   REGEX       only the targets whose name matches (e.g. 'session|lzhuf')
#
# The corpus of each target grows in build-fuzz/fuzz-corpus/NAME (seeded from tests/data),
# crashes land in build-fuzz/fuzz-crashes/, logs in build-fuzz/fuzz-logs/. Each input
# runs in its own folder under a private temporary folder, removed at the end.
set -euo pipefail

seconds=60
max_len=2048
jobs=0
filter=.
while [[ $# -gt 0 ]]; do
    case "$1" in
        -t) seconds="$2"; shift 2 ;;
        --long) seconds=600; shift ;;
        -l) max_len="$2"; shift 2 ;;
        -j) jobs="$2"; shift 2 ;;
        -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
        *) filter="$1"; shift ;;
    esac
done

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"

for tool in clang clang++; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: apt-get install clang-14 libclang-rt-14-dev" >&2
        exit 1
    fi
done

if [[ ! -f "$build/build.ninja" ]]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQIM_FUZZ=ON -DQIM_SANITIZE=ON -DQIM_BENCH=OFF >/dev/null
fi
mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's|^tests/fuzz/\(fuzz_[a-z_]*\): .*|\1|p' |
                       grep -v '_test$' | sort -u | grep -E -- "$filter" || true)
if [[ ${#targets[@]} -eq 0 ]]; then
    echo "no fuzz target matches '$filter'" >&2
    exit 1
fi
nice cmake --build "$build" --target "${targets[@]}" >/dev/null

# Seeds: tests/data/sevenplus/fuzz/NAME for the 7PLUS readers, tests/data/fuzz/NAME else.
seeds_of() {
    local name="${1#fuzz_}"
    if [[ $name == sevenplus_* ]]; then
        echo "$root/tests/data/sevenplus/fuzz/${name#sevenplus_}"
    else
        echo "$root/tests/data/fuzz/$name"
    fi
}

scratch="$(mktemp -d "${FUZZ_TMP:-/dev/shm}/qimfuzzrun.XXXXXX" 2>/dev/null || mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$build"
mkdir -p fuzz-corpus fuzz-crashes fuzz-logs "$scratch/empty"

run_one() {
    local target="$1"
    local name="${target#fuzz_}"
    local corpus="fuzz-corpus/$name"  # relative on purpose: the sandbox must not break it
    mkdir -p "$corpus"
    # The coverage of the empty input alone.
    TMPDIR="$scratch" "tests/fuzz/$target" -runs=0 "$scratch/empty" >"fuzz-logs/$name.empty" 2>&1 || true
    TMPDIR="$scratch" nice "tests/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" \
        -rss_limit_mb=1536 -timeout=20 -print_final_stats=1 \
        -artifact_prefix="fuzz-crashes/$name-" "$corpus" "$(seeds_of "$target")" \
        >"fuzz-logs/$name.log" 2>&1 || true
}

running=0
for target in "${targets[@]}"; do
    run_one "$target" &
    running=$((running + 1))
    if [[ $jobs -gt 0 && $running -ge $jobs ]]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

printf '%-24s %12s %10s %8s %8s %8s\n' target runs empty-cov cov corpus crashes
for target in "${targets[@]}"; do
    name="${target#fuzz_}"
    last="$(grep -E '^#[0-9]+' "fuzz-logs/$name.log" | tail -1 || true)"
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "fuzz-logs/$name.log" | tail -1 || true)"
    cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")"
    empty="$(grep -E '^#[0-9]+' "fuzz-logs/$name.empty" | tail -1 | sed -n 's/.* cov: \([0-9]*\).*/\1/p' || true)"
    corpus="$(find "fuzz-corpus/$name" -type f | wc -l)"
    crashes="$(find fuzz-crashes -name "$name-*" -type f | wc -l)"
    printf '%-24s %12s %10s %8s %8s %8s\n' "$name" "${runs:-?}" "${empty:-?}" "${cov:-?}" "$corpus" "$crashes"
done
if find fuzz-crashes -type f | grep -q .; then
    echo "crashes: $build/fuzz-crashes (logs in $build/fuzz-logs)"
    exit 1
fi
