#!/usr/bin/env bash
# The browser build of Skyblade.
#   scripts/web.sh [build]      builds the site into build/web/site (libraries cached outside the clone)
#   scripts/web.sh node         builds the same game for Node.js on the real file system, headless
#                               only (build/web/skyblade_node.js): replays across builds without a
#                               browser (scripts/replay_crosscheck.sh "node build/web/skyblade_node.js" ...)
#   scripts/web.sh replays      builds that and the native game, then checks replays recorded in each
#                               in the other (scripts/replay_crosscheck.sh)
#   scripts/web.sh serve [PORT] serves it on http://127.0.0.1:PORT/ (default 8080)
#   scripts/web.sh test         builds, then plays it in Chromium, Firefox and WebKitGTK emulating
#                               a phone (SKYBLADE_ENGINES=chromium,... picks fewer), and moves a
#                               profile and a shared daily replay between it (Chromium) and the
#                               native game
#   scripts/web.sh probe        builds, then starts the game many times in one engine (WebKitGTK
#                               by default) and counts the starts that never reach the menu, each
#                               failure's error and wasm stack kept (web/test/start_probe.mjs)
#   scripts/web.sh bench        builds, then measures it on a phone's link, CPU and battery beside
#                               its yardsticks (web/test/bench.mjs) with the native idle rows, and
#                               prints the table (BENCH_RUNS=N runs, median; default 3)
# Installs what it needs (Emscripten, the browsers, Xvfb, Node.js, puppeteer-core from the lock
# file) when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/web
site=$out/site
export NODE_PATH=/usr/share/nodejs  # Debian's emcc finds its JavaScript modules there

log() { echo "web: $*" >&2; }

as_root() {
  if [[ "$(id -u)" == 0 ]]; then "$@"; else sudo "$@"; fi
}

apt_updated=0
install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  log "installing ${missing[*]}"
  if ((!apt_updated)); then
    as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
    apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive as_root apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
}

# The libraries are built from Debian's source packages: apt needs a deb-src entry.
ensure_deb_src() {
  if [[ -n "$(apt-cache showsrc libsdl2 2>/dev/null | head -n1)" ]]; then return 0; fi
  log "adding a deb-src entry for bookworm main"
  as_root tee /etc/apt/sources.list.d/skyblade-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  as_root apt-get update -qq
  apt_updated=1
}

setup_build() {
  install_packages emscripten gettext dpkg-dev tcl cmake ninja-build build-essential zlib1g-dev \
    python3 python3-fonttools fonts-dejavu-core binaryen
  # Node.js may come from elsewhere than Debian (it then already has npm).
  command -v node >/dev/null || install_packages nodejs
  ensure_deb_src
}

setup_test() {
  # Firefox with WebGL and WebKitGTK draw on an X display: Xvfb (tests/e2e/xvfb.sh).
  install_packages chromium firefox-esr webkit2gtk-driver xvfb xdotool
  command -v npm >/dev/null || install_packages npm
  if [[ ! -d web/test/node_modules/puppeteer-core ]]; then
    log "installing puppeteer-core (web/test/package-lock.json)"
    # The system Chromium is used; nothing downloads a browser.
    (cd web/test && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
}

# The app icons, painted by the game's own art code (a native tool of the desktop build).
make_icons() {
  [[ -f build/default/build.ninja ]] || cmake --preset default >/dev/null
  cmake --build --preset default --target skyblade_make_icons skyblade >/dev/null
  build/default/skyblade_make_icons "$out/icons" skyblade 192 512
  build/default/skyblade_make_icons --maskable "$out/icons" skyblade-maskable 512
  cp "$out/icons/192x192/apps/skyblade.png" "$site/icon-192.png"
  cp "$out/icons/512x512/apps/skyblade.png" "$site/icon-512.png"
  cp "$out/icons/512x512/apps/skyblade-maskable.png" "$site/icon-maskable-512.png"
  # The install prompt's picture: Stage1 as the game draws it, a few seconds in (a fixed seed).
  local data
  data=$(mktemp -d)
  build/default/skyblade --data-dir "$data" --scene Stage1 --autoplay --seed 7 --frames 300 \
    --width 540 --height 960 --screenshot "$site/screenshot-540x960.png" >/dev/null 2>&1
  rm -rf "$data"
}

# The fonts cut down to the characters the game can show (Latin with the Polish and Turkish
# letters, Cyrillic, punctuation and arrows; no text uses the box drawing or symbol blocks, which
# were three fifths of them): they would be most of the data download otherwise. The game's texts
# and translations are checked first.
# Without the hinting programs (a fifth of each font): at a phone's pixel ratio they show nothing.
readonly font_chars="U+0020-007E,U+00A0-017F,U+0400-045F,U+2000-206F,U+20AC,U+2190-21FF,U+2212"
subset_fonts() {
  local fonts=$out/fonts f
  mkdir -p "$fonts"
  /usr/bin/python3 web/font_chars.py "$font_chars" assets po
  for f in DejaVuSans DejaVuSans-Bold; do
    /usr/bin/python3 -m fontTools.subset "/usr/share/fonts/truetype/dejavu/$f.ttf" \
      --unicodes="$font_chars" --layout-features='*' --no-hinting --output-file="$fonts/$f.ttf" 2>/dev/null
  done
  echo "$fonts/DejaVuSans.ttf;$fonts/DejaVuSans-Bold.ttf"
}

configure() {
  setup_build
  local prefix fonts
  prefix=$(scripts/web_prefix.sh | tail -n1)
  fonts=$(subset_fonts)
  # A new prefix (its key changed) needs a fresh configure: the cache keeps the old one's paths.
  if [[ -f $out/CMakeCache.txt ]] && ! grep -q "^SDL2_DIR:PATH=$prefix/" "$out/CMakeCache.txt"; then
    rm -f "$out/CMakeCache.txt"
  fi
  emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
    -DSKY_BUILD_TESTS=OFF -DSKY_BUILD_BENCH=OFF -DSKY_WEB_FONT_FILES="$fonts" >/dev/null
}

build() {
  configure
  cmake --build "$out" --target skyblade -j"${SKY_WEB_JOBS:-6}"

  rm -rf "$site"
  mkdir -p "$site"
  cp "$out"/skyblade.{js,data} "$site/"
  # One more size pass of Debian's binaryen over the linked game, until it gains nothing more.
  wasm-opt -Oz --converge --enable-mutable-globals --enable-sign-ext "$out/skyblade.wasm" -o "$site/skyblade.wasm"
  cp web/shell/index.html web/shell/boot.js web/shell/platform.js web/shell/manifest.webmanifest "$site/"
  # The stages, fetched after the menu's first frame: one JSON object of file name to text.
  node -e '
    const fs = require("fs"), dir = process.argv[1], files = {};
    for (const f of fs.readdirSync(dir).filter((f) => f.endsWith(".tmj")).sort())
      files[f] = fs.readFileSync(dir + "/" + f, "utf8");
    fs.writeFileSync(process.argv[2], JSON.stringify(files));
    console.log(Object.keys(files).map((f) => JSON.stringify(f)).join(", "));
  ' assets/stages "$site/skyblade-stages.json" >"$out/later-names.txt"
  sed -i "s|/\*@LATER@\*/|$(cat "$out/later-names.txt")|" "$site/boot.js"
  # The loading bar's totals: the unpacked size of each file the page streams in.
  local sizes
  sizes=$(cd "$site" && for f in skyblade.wasm skyblade.data; do printf '"%s": %s, ' "$f" "$(stat -c %s "$f")"; done)
  sed -i "s|/\*@SIZES@\*/|${sizes%, }|" "$site/boot.js"
  make_icons
  local theme="#0d102d"  # the top of the menu's night sky, as the game draws it
  sed -i "s/@THEME_COLOUR@/$theme/" "$site/index.html" "$site/manifest.webmanifest"

  # The offline copy lists every file; its version changes with any of them.
  local files=(index.html boot.js platform.js skyblade.js skyblade.wasm skyblade.data skyblade-stages.json manifest.webmanifest
               icon-192.png icon-512.png icon-maskable-512.png screenshot-540x960.png)
  local version list="'./'" f
  version=$(cd "$site" && cat "${files[@]}" | sha256sum | cut -c1-12)
  for f in "${files[@]}"; do list+=", '$f'"; done
  sed -e "s/@VERSION@/$version/" -e "s|@FILES@|$list|" web/shell/sw.js >"$site/sw.js"

  # Beside each file its brotli and gzip copies, for the host to send as they are.
  node web/precompress.mjs "$site" >"$out/precompress.txt"
  local raw br
  raw=$(cd "$site" && cat "${files[@]}" sw.js | wc -c)
  br=$(cd "$site" && for f in "${files[@]}" sw.js; do if [[ -f $f.br ]]; then stat -c %s "$f.br"; else stat -c %s "$f"; fi; done | awk '{ n += $1 } END { print n }')
  log "site in $site ($raw bytes raw, $br bytes as sent with brotli)"
}

# on_x_display DIR COMMAND...: runs the command on a fresh Xvfb display (its log in DIR), then
# stops the display; exits with the command's status when it fails.
on_x_display() {
  local dir=$1 status=0
  shift
  # shellcheck source=tests/e2e/xvfb.sh
  source tests/e2e/xvfb.sh
  mkdir -p "$dir"
  start_xvfb 1280x1024x24 "$dir/xvfb.log" || { log "no X server (Xvfb)"; exit 1; }
  "$@" || status=$?
  kill "$xvfb_pid" 2>/dev/null || true
  ((status == 0)) || exit "$status"
}

case "${1:-build}" in
  build)
    build
    ;;
  node)
    configure
    cmake --build "$out" --target skyblade_node -j"${SKY_WEB_JOBS:-6}"
    log "headless build for Node.js: node $out/skyblade_node.js --headless ..."
    ;;
  replays)
    # Replays recorded by the browser's build end as in the native one and the other way round.
    configure
    cmake --build "$out" --target skyblade_node -j"${SKY_WEB_JOBS:-6}"
    [[ -f build/default/build.ninja ]] || cmake --preset default >/dev/null
    cmake --build --preset default --target skyblade >/dev/null
    scripts/replay_crosscheck.sh "$root/build/default/skyblade" "node $out/skyblade_node.js"
    scripts/replay_crosscheck.sh "node $out/skyblade_node.js" "$root/build/default/skyblade"
    ;;
  serve)
    [[ -f $site/index.html ]] || build
    command -v node >/dev/null || install_packages nodejs
    exec node web/serve.mjs "$site" "${2:-8080}"
    ;;
  test)
    build
    setup_test
    on_x_display "$out/browser-test" node web/test/browser_test.mjs "$site" "$out/browser-test"
    # The profile between the native and the browser build, and the run after a killed browser.
    cmake --build --preset default --target skyblade >/dev/null
    node web/test/profile_test.mjs "$site" "$out/profile-test" build/default/skyblade
    # A daily replay shared as a download and a link, watched from the link, both ways (in
    # Chromium: once, where the engines asked for include it).
    if [[ -z ${SKYBLADE_ENGINES:-} || ,$SKYBLADE_ENGINES, == *,chromium,* ]]; then
      node web/test/replay_share_test.mjs "$site" "$out/replay-share-test" build/default/skyblade
    fi
    ;;
  probe)
    [[ -n ${SKYBLADE_PROBE_SITE:-} ]] || build
    setup_test
    on_x_display "$out/probe" node web/test/start_probe.mjs "${SKYBLADE_PROBE_SITE:-$site}" "$out/probe"
    ;;
  bench)
    build
    setup_test
    command -v xdotool >/dev/null || install_packages xdotool
    scripts/idle_native.sh "$out/bench-native.json" >/dev/null
    node web/test/bench.mjs "$site" "$out/bench" "$out/bench-native.json"
    ;;
  *)
    echo "usage: scripts/web.sh [build | node | replays | serve [PORT] | test | probe | bench]" >&2
    exit 2
    ;;
esac
