#!/usr/bin/env bash
# Two builds of the browser libraries on one cache folder: the second waits for the first's lock
# and then takes the prefix the first finished, instead of deleting it under the first's feet.
# The compiler and the package tools are stand-ins: only the script's own steps run.
set -euo pipefail
script="$1/scripts/web_prefix.sh"
tmp="$(mktemp -d)"
trap 'if [[ -n "${waiter:-}" ]]; then kill "$waiter" 2>/dev/null || true; fi; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin" "$tmp/cache/skyblade"
printf '#!/bin/sh\necho "emcc (stand-in) 3.1.6"\n' >"$tmp/bin/emcc"
printf '#!/bin/sh\necho "Version: 1.0-1"\n' >"$tmp/bin/apt-cache"
printf '#!/bin/sh\necho "apt-get must not run: the prefix was built by the other build" >&2\nexit 1\n' \
  >"$tmp/bin/apt-get"
chmod +x "$tmp/bin/"*
export PATH="$tmp/bin:$PATH" XDG_CACHE_HOME="$tmp/cache"

# The first build: holds the lock while its prefix is half made.
exec 8>"$tmp/cache/skyblade/web-prefix.lock"
flock 8
"$script" >"$tmp/out" 2>"$tmp/err" &
waiter=$!
for _ in $(seq 600); do
  grep -q "waiting for it" "$tmp/err" && break
  kill -0 "$waiter" 2>/dev/null || break
  sleep 0.1
done
grep -q "waiting for it" "$tmp/err" || { echo "FAIL: the second build did not wait:"; cat "$tmp/err"; exit 1; }
# Nothing of the first build's was touched meanwhile.
[[ -z "$(find "$tmp/cache/skyblade" -mindepth 1 -maxdepth 1 ! -name web-prefix.lock)" ]] || {
  echo "FAIL: the waiting build touched the cache:"; ls -la "$tmp/cache/skyblade"; exit 1; }
# The first build finishes the prefix the second is waiting for, and lets go.
prefix="$(sed -n 's/.*waiting for it to finish //p' "$tmp/err")"
mkdir -p "$prefix"
echo built >"$prefix/lib.a"
touch "$prefix/.complete"
flock -u 8
status=0
wait "$waiter" || status=$?
waiter=
[[ $status -eq 0 ]] || { echo "FAIL: the second build failed ($status):"; cat "$tmp/err"; exit 1; }
[[ "$(tail -n1 "$tmp/out")" == "$prefix" ]] || { echo "FAIL: printed $(cat "$tmp/out")"; exit 1; }
[[ -f "$prefix/lib.a" ]] || { echo "FAIL: the finished prefix was removed"; exit 1; }
echo "ok: the second build waited and took the finished prefix"
