#!/usr/bin/env bash
# The background sets built into the game: a new set<N>.json is taken in by number, and a folder
# with a gap or a file that is not JSON stops the build naming the file.
set -euo pipefail
script="$1/scripts/embed_background_sets.py"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for n in 0 1 2 10 3 4 5 6 7 8 9; do echo "{\"sky\": $n}" >"$tmp/set$n.json"; done
python3 "$script" "$tmp/out.h" "$tmp"/set*.json
[[ $(grep -c 'skyjson"},' "$tmp/out.h") == 11 ]] || fail "not every set was built in"
order=$(grep -o '"set[0-9]*\.json"' "$tmp/out.h" | tr -d '"' | tr '\n' ' ')
[[ $order == "set0.json set1.json set2.json set3.json set4.json set5.json set6.json set7.json set8.json set9.json set10.json " ]] \
  || fail "sets out of number order: $order"
grep -q 'std::pair<std::string_view, std::string_view>, 11>' "$tmp/out.h" || fail "wrong count"

rm "$tmp/set4.json"
if python3 "$script" "$tmp/out2.h" "$tmp"/set*.json 2>"$tmp/err"; then fail "a gap was accepted"; fi
grep -q 'set4.json is missing' "$tmp/err" || fail "the gap is not named: $(cat "$tmp/err")"

echo '{"sky": ' >"$tmp/set4.json"
if python3 "$script" "$tmp/out2.h" "$tmp"/set*.json 2>"$tmp/err"; then fail "bad JSON was accepted"; fi
grep -q 'set4.json: not JSON' "$tmp/err" || fail "the bad file is not named: $(cat "$tmp/err")"
echo "ok"
