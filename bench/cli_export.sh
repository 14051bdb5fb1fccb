#!/bin/sh
# Wall time and peak memory of whole headless exports of a measurement of ROWS rows (time, two
# signals): column 2 against column 1 into a 1200x800 PNG, and both signals, each with its own
# argument, into a text table, a compressed MAT-file and a workbook.
#   bench/cli_export.sh [BUILD_DIR] [ROWS...]     (defaults: build, 1000000 10000000)
set -e
build=${1:-build}
[ $# -gt 0 ] && shift
rows=${*:-1000000 10000000}
for n in $rows; do
    data=/tmp/tarvelo_measurement_$n.txt
    [ -f "$data" ] || "$build/bench/bench_files" --measurement "$data" "$n"
    cat "$data" >/dev/null # the file comes from the page cache, as a file just written would
    for run in 1 2 3; do
        /usr/bin/time -f "$n rows, png: %e s wall, %U s user, %S s system, peak %M KB" \
            "$build/tarvelo" --export=/tmp/tarvelo_measurement_$n.png --size=1200x800 --columns=1:2 \
            "$data" 2>&1 | grep rows,
    done
    # A sheet holds at most 1048576 rows.
    formats="txt mat"
    [ "$n" -lt 1048576 ] && formats="$formats xlsx"
    for format in $formats; do
        out=/tmp/tarvelo_export_$n.$format
        /usr/bin/time -f "$n rows, $format: %e s wall, %U s user, %S s system, peak %M KB" \
            "$build/tarvelo" --export="$out" --columns=1:2,1:3 "$data" 2>&1 | grep rows,
        rm -f "$out"
    done
done
