#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, freetype, SDL2_ttf, SDL2_mixer with WAV only,
# Box2D, SQLite, nlohmann-json) from Debian's source packages with Emscripten, into a static prefix
# outside the clone. The prefix is keyed by the source versions, the compiler and this recipe, and
# is only rebuilt when that key is missing: configuring SDL2 alone takes minutes. SQLite has no
# write-ahead log here: the browser's file system has no shared memory for it.
# Everything is built for size (-Oz): the libraries are most of the game's download, and nothing
# of theirs is on a hot path that -O3 would pay for.
# Prints the prefix path on its last line.
set -euo pipefail

recipe=3 # bump when a build flag below changes
sources=(libsdl2 freetype libsdl2-ttf libsdl2-mixer box2d sqlite3 nlohmann-json3)
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/skyblade"
jobs="${SKY_WEB_JOBS:-6}"
export NODE_PATH=/usr/share/nodejs

log() { echo "web_prefix: $*" >&2; }

source_version() {
  apt-cache showsrc "$1" | awk '/^Version:/ {print $2; exit}'
}

key_material() {
  echo "recipe=$recipe"
  emcc --version | head -n1
  local s
  for s in "${sources[@]}"; do
    echo "$s=$(source_version "$s")"
  done
}

key="$(key_material | sha256sum | cut -c1-16)"
prefix="$cache_root/web-prefix-$key"
if [[ -f "$prefix/.complete" ]]; then
  log "cached at $prefix"
  echo "$prefix"
  exit 0
fi

# One build at a time per cache folder: two builds sharing it would delete each other's work.
# A build that waits finds the prefix the other one finished.
mkdir -p "$cache_root"
exec 9>"$cache_root/web-prefix.lock"
if ! flock -n 9; then
  log "another build holds $cache_root/web-prefix.lock; waiting for it to finish $prefix"
  flock 9
fi
if [[ -f "$prefix/.complete" ]]; then
  log "cached at $prefix (built meanwhile)"
  echo "$prefix"
  exit 0
fi

work="$cache_root/web-src-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
key_material >"$prefix/versions.txt"

# apt-get source unpacks with patches applied; it wants a directory it can write.
fetch() {
  local name="$1"
  (cd "$work" && apt-get source -qq "$name" >/dev/null 2>&1) || {
    log "apt-get source $name failed (is there a deb-src entry for bookworm main?)"
    exit 1
  }
}
src_dir() { find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -n1; }

cmake_build() { # dir, extra cmake args...
  local dir="$1"
  shift
  emcmake cmake -S "$dir" -B "$dir/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG" "$@" >"$dir/configure.log" 2>&1 || {
    tail -n 40 "$dir/configure.log" >&2
    exit 1
  }
  cmake --build "$dir/build-web" -j"$jobs" >"$dir/build.log" 2>&1 || {
    tail -n 40 "$dir/build.log" >&2
    exit 1
  }
  cmake --install "$dir/build-web" >/dev/null
}

log "fetching sources into $work"
for s in "${sources[@]}"; do fetch "$s"; done

log "SDL2"
cmake_build "$(src_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
  -DSDL_PTHREADS=OFF -DSDL_ASSEMBLY=OFF

log "freetype"
cmake_build "$(src_dir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

log "SDL2_ttf"
cmake_build "$(src_dir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF

log "SDL2_mixer (WAV only)"
cmake_build "$(src_dir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF

log "Box2D"
cmake_build "$(src_dir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF

log "nlohmann-json"
cmake_build "$(src_dir nlohmann-json3)" -DJSON_BuildTests=OFF -DJSON_Install=ON

log "SQLite"
# Debian's source has no amalgamation: its own makefile writes one with a native configure.
sqlite="$(src_dir sqlite3)"
(cd "$sqlite" && mkdir -p build-native && cd build-native && ../configure >configure.log 2>&1 &&
  make sqlite3.c >make.log 2>&1) || {
  log "making the SQLite amalgamation failed; see $sqlite/build-native"
  exit 1
}
# Less of SQLite: the preferences store needs none of its JSON functions, shared cache, progress
# callbacks, column declared types or deprecated calls (options that work with the amalgamation).
emcc -Oz -DNDEBUG -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL \
  -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_JSON -DSQLITE_OMIT_SHARED_CACHE \
  -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_DECLTYPE -DSQLITE_OMIT_DEPRECATED \
  -DSQLITE_MAX_EXPR_DEPTH=0 -DSQLITE_LIKE_DOESNT_MATCH_BLOBS \
  -c "$sqlite/build-native/sqlite3.c" -o "$sqlite/build-native/sqlite3.o"
mkdir -p "$prefix/lib" "$prefix/include"
emar rcs "$prefix/lib/libsqlite3.a" "$sqlite/build-native/sqlite3.o"
cp "$sqlite/build-native/sqlite3.h" "$sqlite/build-native/sqlite3ext.h" "$prefix/include/"

touch "$prefix/.complete"
rm -rf "$work"
log "built $prefix"
echo "$prefix"
