#!/usr/bin/env bash
# The end-to-end test names the real cause when its X server cannot start: an Xvfb that finds its
# display in use is what the failure says, with the server's own words.
set -euo pipefail
source_dir="$1" bin="$2"
for tool in xdotool import convert compare python3; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin"
cat >"$tmp/bin/Xvfb" <<'STUB'
#!/bin/sh
echo "_XSERVTransSocketUNIXCreateListener: ...SocketCreateListener() failed" >&2
echo "(EE) Fatal server error:" >&2
echo "(EE) Server is already active for display 99" >&2
exit 1
STUB
chmod +x "$tmp/bin/Xvfb"
status=0
PATH="$tmp/bin:$PATH" TMPDIR="$tmp" bash "$source_dir/tests/e2e/run_e2e.sh" "$bin" >"$tmp/out" 2>&1 ||
  status=$?
[[ $status -eq 1 ]] || { echo "FAIL: status $status, expected 1:"; cat "$tmp/out"; exit 1; }
grep -q "could not start Xvfb; its log says: .*Server is already active for display 99" "$tmp/out" || {
  echo "FAIL: the cause is not named:"; cat "$tmp/out"; exit 1; }
echo "ok: $(grep FAIL "$tmp/out")"
