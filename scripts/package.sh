#!/usr/bin/env bash
# Builds the Debian package and tests it:
#   1. amd64 .deb with dpkg-buildpackage (its build runs the headless self-test), built twice at
#      once in two folders: the two must be identical (reproducible);
#   2. lintian (no error allowed), desktop-file-validate and appstreamcli on the installed files;
#   3. a fresh bookworm root made by mmdebstrap: autopkgtest installs the .deb and runs
#      debian/tests there as an ordinary user (Stage1 won headless, the profile in
#      ~/.local/share/skyblade, the installed files, --version, no display), purging leaves nothing;
#   4. arm64 .deb cross-built with Debian's multiarch toolchain, its self-test and the installed
#      binary run through qemu-aarch64-static;
#   5. replays recorded by each architecture's build verify in the other's, ending identically.
# Installs what is missing with apt-get (sudo when not root; the arm64 step adds the arm64
# architecture to dpkg). Results go to build/package/.
#   scripts/package.sh [--no-arm64]
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
out=$repo/build/package
arm64=1
for arg in "$@"; do
  case $arg in
    --no-arm64) arm64=0 ;;
    *) echo "usage: $0 [--no-arm64]" >&2; exit 2 ;;
  esac
done
version=$(dpkg-parsechangelog -l debian/changelog -S Version 2>/dev/null ||
  sed -n '1s/.*(\(.*\)).*/\1/p' debian/changelog)

sudo_cmd=()
[[ "$(id -u)" == 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
apt_updated=0
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "package: installing ${missing[*]}"
  if ((!apt_updated)); then "${sudo_cmd[@]}" apt-get update -qq; apt_updated=1; fi
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Lintian says it should not run as root; the package build is root-free, the check is not.
quiet_root() { grep -v -e 'running with root privileges' -e '^debconf: ' || true; }

declare -A seconds
step() {
  local name=$1 start=$SECONDS
  shift
  echo "== package: $name"
  "$@"
  seconds[$name]=$((SECONDS - start))
}

# The build-dependencies of debian/control, without versions, arch qualifiers or profiles.
build_deps() {
  sed -n '/^Build-Depends:/,/^[A-Z]/p' debian/control | sed '1s/^Build-Depends://;$d' |
    tr ',' '\n' | grep -v '<' | sed 's/(.*)//;s/:native//;s/[[:space:]]//g;s/^debhelper-compat$/debhelper/' | grep -v '^$'
}

setup_tools() {
  install_missing dpkg-dev build-essential lintian desktop-file-utils appstream mmdebstrap \
    autopkgtest debian-archive-keyring $(build_deps)
}

# A copy of the tracked and new (not ignored) files: dpkg-buildpackage writes beside its folder.
stage_source() {
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir/skyblade-$version"
  git ls-files -co --exclude-standard -z | tar --null -T - -cf - | tar -xf - -C "$dir/skyblade-$version"
}

# dpkg-buildpackage in DIR/skyblade-<version> with JOBS jobs; its log is DIR/build.log.
build_in() {
  local dir=$1 jobs=$2
  stage_source "$dir"
  (cd "$dir/skyblade-$version" && dpkg-buildpackage -b -us -uc -j"$jobs" >"$dir/build.log" 2>&1) ||
    { tail -40 "$dir/build.log"; return 1; }
  grep '^self-test:' "$dir/build.log"
}

# The package is built twice at once, from two folders of different names and depths: the two
# must give the same bytes (the game, its debug symbols, their Build IDs), or diffoscope shows why.
build_amd64() {
  local again=$out/rebuild/in/another/folder jobs=$(( ($(nproc) + 1) / 2 ))
  rm -rf "$out/rebuild"
  build_in "$again" "$jobs" >/dev/null &
  local second=$!
  build_in "$out/amd64" "$jobs" || { wait "$second" || true; return 1; }
  wait "$second" || { echo "package: the second build failed (log: $again/build.log)"; return 1; }
  local deb name differ=0
  for deb in "$out"/amd64/*.deb; do
    name=$(basename "$deb")
    cmp -s "$deb" "$again/$name" && continue
    differ=1
    echo "package: $name differs between two builds from two folders"
    install_missing diffoscope-minimal
    diffoscope --text "$out/amd64/$name.diffoscope.txt" "$deb" "$again/$name" >/dev/null || true
    head -60 "$out/amd64/$name.diffoscope.txt"
  done
  ((!differ)) || return 1
  echo "package: two builds from two folders are identical: $(cd "$out/amd64" && echo *.deb)"
}

check_package() {
  local deb=$out/amd64/skyblade_${version}_amd64.deb
  # Errors fail the step; warnings and the rest are listed (see the notes for why each stays).
  lintian --fail-on error --display-info --pedantic "$out/amd64/skyblade_${version}_amd64.changes" 2>&1 | quiet_root | tee "$out/amd64/lintian.log"
  local root=$out/amd64/installed
  rm -rf "$root"
  dpkg-deb -x "$deb" "$root"
  echo "package: the game's $(readelf --notes "$root/usr/games/skyblade" | grep -m1 -o 'Build ID: .*')"
  desktop-file-validate "$root"/usr/share/applications/*.desktop
  appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
}

# autopkgtest reads the tests from a source tree: debian/ is all it needs.
clean_root_test() {
  local tree=$out/autopkgtest/skyblade-$version
  rm -rf "$out/autopkgtest"
  mkdir -p "$tree"
  cp -r debian "$tree/"
  mmdebstrap --variant=apt --quiet \
    --customize-hook="sh '$repo/scripts/package_chroot_test.sh' \"\$1\" '$out/amd64/skyblade_${version}_amd64.deb' '$tree' '$out/autopkgtest/results'" \
    bookworm /dev/null 2>&1 | quiet_root
}

setup_arm64() {
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${sudo_cmd[@]}" dpkg --add-architecture arm64
    apt_updated=0
  fi
  # jackd2's development package on both architectures: the default (jack1) cannot be
  # co-installed for two architectures, and SDL2_mixer's development files need one of them.
  install_missing crossbuild-essential-arm64 qemu-user-static libjack-jackd2-dev \
    $(build_deps | grep -- '-dev$' | grep -v nlohmann | sed 's/$/:arm64/') libjack-jackd2-dev:arm64
}

build_arm64() {
  stage_source "$out/arm64"
  (cd "$out/arm64/skyblade-$version" &&
    dpkg-buildpackage -b -us -uc -aarm64 -Pcross -j"$(nproc)" >"$out/arm64/build.log" 2>&1) ||
    { tail -40 "$out/arm64/build.log"; return 1; }
  grep '^self-test:' "$out/arm64/build.log"
  lintian --fail-on error "$out/arm64/skyblade_${version}_arm64.changes" 2>&1 | quiet_root | tee "$out/arm64/lintian.log"
  # The installed layout too: the binary finds its data from its own place under qemu.
  local root=$out/arm64/installed
  rm -rf "$root"
  dpkg-deb -x "$out/arm64/skyblade_${version}_arm64.deb" "$root"
  file_arch=$(od -An -tu1 -j18 -N1 "$root/usr/games/skyblade" | tr -d ' ')
  [[ $file_arch == 183 ]] || { echo "package: the arm64 binary is not AArch64 (e_machine $file_arch)"; return 1; }
  sh "$repo/debian/self-test.sh" "$root/usr/games/skyblade" /usr/bin/qemu-aarch64-static
}

# Replays recorded by either architecture's build verify in the other and end with the same
# counters; where objects end up is only reported: Debian's arm64 Box2D fuses multiply-adds.
cross_replays() {
  local amd64=$out/amd64/installed/usr/games/skyblade
  local arm64="/usr/bin/qemu-aarch64-static $out/arm64/installed/usr/games/skyblade"
  "$repo/scripts/replay_crosscheck.sh" --world-warns "$amd64" "$arm64"
  "$repo/scripts/replay_crosscheck.sh" --world-warns "$arm64" "$amd64"
}

mkdir -p "$out"
step tools setup_tools
step amd64-build build_amd64
step amd64-checks check_package
step clean-root clean_root_test
if ((arm64)); then
  step arm64-tools setup_arm64
  step arm64-build build_arm64
  step arm64-replays cross_replays
fi
echo "== package: passed; seconds per step:"
for name in tools amd64-build amd64-checks clean-root arm64-tools arm64-build arm64-replays; do
  [[ -n "${seconds[$name]:-}" ]] && echo "  $name ${seconds[$name]}"
done
ls "$out"/*/*.deb
