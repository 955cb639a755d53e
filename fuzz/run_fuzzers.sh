#!/bin/sh
# Builds every fuzz target with clang and runs each for a bounded time,
# starting from its corpus in fuzz/corpus/<target>/ (left unchanged). Fails on
# any crash, leak, sanitizer report or time-out; the input that caused it is
# kept in the artifacts directory printed at the end.
#   fuzz/run_fuzzers.sh [SECONDS_PER_TARGET]     (default 25)
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-25}
build=${QUANDOMETRIX_FUZZ_BUILD:-build-fuzz}
./scripts/install_dependencies.sh --tests
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work=$(mktemp -d)
artifacts=$work/artifacts
mkdir -p "$artifacts"
status=0
for target in design_file key_decoder key_script line_input number_format session terminal_replies; do
    run="-max_total_time=$seconds"
    case $target in
        # A whole session costs milliseconds (its plots, under the sanitizers), so it fuzzes in
        # a worker per core until 200 000 runs, within ten times the others' time.
        session) limits="-max_len=512 -dict=fuzz/session.dict"
            run="-fork=$(nproc) -runs=200000 -max_total_time=$((seconds * 10))" ;;
        design_file) limits="-max_len=4096 -dict=fuzz/design_file.dict" ;;
        number_format) limits="-max_len=64" ;;
        key_decoder) limits="-max_len=4096 -dict=fuzz/terminal.dict" ;;
        terminal_replies) limits="-max_len=1024 -dict=fuzz/terminal.dict" ;;
        key_script) limits="-max_len=4096 -dict=fuzz/key_script.dict" ;;
        *) limits="-max_len=4096" ;;
    esac
    mkdir -p "$work/$target"
    log=$work/$target.log
    if "$build/fuzz/${target}_fuzzer" $run -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
        $limits -artifact_prefix="$artifacts/$target-" "$work/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p; s/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -n 1)
        cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
        echo "$target: $runs runs, $cov"
    else
        echo "$target: FAILED"
        tail -n 60 "$log"
        status=1
    fi
done
if [ "$status" -ne 0 ]; then
    echo "inputs that failed: $artifacts"
else
    rm -rf "$work"
fi
exit "$status"
