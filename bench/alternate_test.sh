#!/usr/bin/env bash
# ox_alternate's contract with bench/run: one "wall cpu" line per command in
# the order given, a command's NAME=VALUE words in its own environment only,
# and any failing run a failure of the whole measurement.
set -u
alternate=$1
status=0
check() { # check DESCRIPTION CONDITION...
  local what=$1
  shift
  if ! "$@"; then
    echo "FAIL: $what" >&2
    status=1
  fi
}

out=$("$alternate" --warmup 1 --runs 3 true "OX_ALT_SET=1 printenv OX_ALT_SET" "sleep 0.02")
check "exit 0 when every run succeeds" test $? -eq 0
check "one line per command" test "$(printf '%s\n' "$out" | wc -l)" -eq 3
check "two numbers a line" test -z "$(printf '%s\n' "$out" | grep -Ev '^[0-9]+\.[0-9]+ [0-9]+\.[0-9]+$')"
slept=$(printf '%s\n' "$out" | sed -n 3p | cut -d' ' -f1)
check "wall time of the third command is its own (>= 20 ms, got $slept)" awk -v t="$slept" 'BEGIN { exit !(t >= 20) }'
cpu=$(printf '%s\n' "$out" | sed -n 3p | cut -d' ' -f2)
check "a sleeping program takes little CPU time (got $cpu ms)" awk -v t="$cpu" 'BEGIN { exit !(t < 15) }'

# The variable set for one command is not set for the next one.
"$alternate" --warmup 0 --runs 1 "OX_ALT_SET=1 true" "printenv OX_ALT_SET" >/dev/null 2>&1
check "NAME=VALUE applies to its own command only" test $? -eq 1
"$alternate" --warmup 0 --runs 2 true false >/dev/null 2>&1
check "a failing run fails the measurement" test $? -eq 1
"$alternate" --warmup 0 --runs 1 /nonexistent/program >/dev/null 2>&1
check "a program that cannot start fails the measurement" test $? -eq 1
exit $status
