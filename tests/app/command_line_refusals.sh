#!/bin/sh
# quennel refuses, with exit status 2 and a message, a command line that could not run as meant.
# $1: the quennel executable, $2: the data folder.
q="$1"
data="$2"
dir=$(mktemp -d)
trap 'chmod -R u+rwx "$dir"; rm -rf "$dir"' EXIT
printf 'frames 1\n' > "$dir/ok.scenario"
failures=0
refuses() {
    what="$1"
    shift
    "$q" --data "$data" "$@" > "$dir/out" 2>&1
    status=$?
    if [ "$status" -ne 2 ]; then
        echo "FAIL ($what): exit status $status, not 2: $*"
        cat "$dir/out"
        failures=$((failures + 1))
    elif ! grep -q . "$dir/out"; then
        echo "FAIL ($what): no message: $*"
        failures=$((failures + 1))
    fi
}
refuses "a folder as the script" run "$dir"
refuses "--save naming a folder" --save "$dir" run "$dir/ok.scenario"
refuses "--save naming a folder, game" --save "$dir" --frames 1
refuses "--frames below 0" --frames -1
refuses "--frames beyond its range" --frames 1000000001
refuses "--frames beyond int64" --frames 99999999999999999999999
refuses "--seconds nan" --seconds nan
refuses "--seconds inf" --seconds inf
refuses "--seconds beyond its range" --seconds 1e300
refuses "an unknown option" --no-such-option
# A save path the system will not look into: a folder that cannot be searched (root searches any), a
# loop of links, a name too long.
mkdir "$dir/locked"
chmod 000 "$dir/locked"
ln -s loop "$dir/loop"
long=$(printf '%0300d' 0)
for save in "$dir/locked/save.db" "$dir/loop/save.db" "$dir/$long/save.db"; do
    if [ "$save" != "$dir/locked/save.db" ] || [ "$(id -u)" -ne 0 ]; then
        refuses "--save that cannot be looked at" --save "$save" run "$dir/ok.scenario"
        refuses "--save that cannot be looked at, game" --save "$save" --frames 1
    fi
done
# And what is fine still runs.
"$q" --data "$data" --save "$dir/save.db" run "$dir/ok.scenario" > "$dir/out" 2>&1 || {
    echo "FAIL: a plain script did not pass"
    cat "$dir/out"
    failures=$((failures + 1))
}
"$q" --data "$data" --save "$dir/game.db" --headless --seconds 0.5 > "$dir/out" 2>&1 || {
    echo "FAIL: --seconds 0.5 did not run"
    cat "$dir/out"
    failures=$((failures + 1))
}
[ "$failures" -eq 0 ]
