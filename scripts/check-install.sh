#!/usr/bin/env bash
# Checks the packages as a user gets them.
#   scripts/check-install.sh linux [RELEASE...]   makes the packages of both Debian
#       releases (scripts/package.sh), checks their files, versions,
#       descriptions and declared dependencies, then for each release, in a
#       root of that release that holds only OBS, Xvfb and apt (made by
#       scripts/debian-root.sh): installs the pair with apt, runs the
#       installed programs from another folder (a render, the looks by name,
#       skeinfly-check on the installed module, the manual pages), runs the
#       installed OBS filter in that release's libobs, then removes the
#       packages with apt and finds nothing left of them; RELEASE (12 or 13)
#       checks only that release's packages
#   scripts/check-install.sh windows   build-windows/ (scripts/build-windows.sh
#       first): makes the zip and checks its contents; the version resources
#       are checked by the Windows host tests (tests/host/ModuleFileTest.cpp)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "check-install: $*" >&2
  exit 1
}

# The files a package must hold, and no others, as sorted lists.
expect_files() {
  local what=$1 listed=$2
  shift 2
  diff <(printf '%s\n' "$@" | sort) <(sort <<<"$listed") >"$work/diff" ||
    { cat "$work/diff" >&2; fail "$what holds other files than it should (< wanted, > found)"; }
}

release_of_machine() {
  # shellcheck disable=SC1091
  (. /etc/os-release && echo "${VERSION_ID:-}")
}

# Inside a release's root, with the packages installed by apt: the installed
# programs, run from a folder of their own, so that nothing of the build is
# reachable by a relative path or the current folder.
#   scripts/check-install.sh --installed VERSION BUILD_DIR
installed() {
  local version=$1 build=$2
  mkdir "$work/elsewhere"
  cd "$work/elsewhere"
  local module=/usr/lib/skeinfly/Skeinfly_FFGL21.so
  [ "$(skeinfly-render --version)" = "skeinfly-render $version" ] || fail "skeinfly-render --version"
  [ "$(skeinfly-live --version)" = "skeinfly-live $version" ] || fail "skeinfly-live --version"
  [ "$(skeinfly-check --version)" = "skeinfly-check $version" ] || fail "skeinfly-check --version"
  skeinfly-render --list --json >listing.json
  grep -q "\"module\": \"$module\"" listing.json ||
    fail "the installed renderer does not load the installed module: $(head -3 listing.json)"
  grep -q '"identifier": "QSfw"' listing.json || fail "the installed module is not Skeinfly"
  # Every picture the installed README links to lies where the link points.
  for link in $(grep -o '](docs/[^)]*)' /usr/share/doc/skeinfly/README.md | sed 's/^](//; s/)$//'); do
    [ -f "/usr/share/doc/skeinfly/$link" ] || fail "the installed README links to $link, which is not installed"
  done
  skeinfly-render --demo --size 320x180 --frames 3 --output demo.png >render.log 2>/dev/null
  [ -s demo.png ] || fail "the installed renderer wrote no demo.png"
  grep -q "Rendered 3 frames of 320x180 with $module" render.log || fail "unexpected report: $(cat render.log)"
  # The shipped looks by name, from the installed layout.
  skeinfly-render --demo --size 160x90 --frames 2 --quiet --preset neon --output neon.png >/dev/null ||
    fail "the installed renderer cannot load the shipped look neon"
  # The installed checker on the installed module: the identity and codes
  # rows pass.
  skeinfly-check "$module" --row identity --row codes >check.log ||
    fail "the installed checker does not pass the installed module: $(cat check.log)"
  grep -q "^pass     codes" check.log || fail "unexpected check report: $(cat check.log)"
  # Each manual page is troff that names every option --help names.
  for program in skeinfly-render skeinfly-live skeinfly-check; do
    page="/usr/share/man/man1/$program.1.gz"
    # The title as troff spells it, its hyphens escaped.
    zcat "$page" | grep -qF ".TH $(sed 's/-/\\-/g' <<<"${program^^}") 1" || fail "$program.1.gz is no manual page"
    for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
      zcat "$page" | grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" || fail "$program.1.gz does not describe $option"
    done
  done
  # A program alone, without its module, says which module it missed.
  cp /usr/bin/skeinfly-render "$work/alone"
  if "$work/alone" --list >/dev/null 2>"$work/alone.err"; then fail "a renderer without a module listed one"; fi
  grep -q "Skeinfly_FFGL21.so" "$work/alone.err" || fail "no module named: $(cat "$work/alone.err")"
  echo "installed with apt and rendered the demo from another folder: passed"

  # The installed filter, in this release's libobs, finds the installed
  # module relative to itself and draws the swarm.
  cd "$root"
  SKEINFLY_OBS_PLUGIN_FILE="$(echo /usr/lib/*/obs-plugins/skeinfly-obs.so)" \
    SKEINFLY_OBS_PLUGIN_DATA=/usr/share/obs/obs-plugins/skeinfly-obs \
    "$build/tests/obs/obs_filter_test" --gtest_filter='*SwarmGathersOnAShapeInTheTopLeftCorner' \
    >"$work/obs.log" 2>&1 || { cat "$work/obs.log"; fail "the installed OBS filter does not work"; }
  grep -qF "effect module $module" "$work/obs.log" ||
    fail "the installed OBS filter did not load the installed module: $(grep skeinfly-obs "$work/obs.log")"
  echo "the installed OBS filter found its module and drew the swarm in OBS $(dpkg-query -W -f='${Version}' \
    obs-studio): passed"
}

case "${1:-linux}" in
--installed)
  installed "$2" "$3"
  ;;
linux)
  shift
  releases=("$@")
  [ ${#releases[@]} -gt 0 ] || releases=(12 13)
  bash scripts/package.sh "${releases[@]}"
  version=$(sed -n 's/^constexpr const char\* version = "\(.*\)";/\1/p' build/tools/common/ProgramInfo.h 2>/dev/null ||
    true)
  [ -n "$version" ] || fail "build/ holds no configured build"
  cache=${SKEINFLY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/skeinfly}
  here=$(release_of_machine)
  for release in "${releases[@]}"; do
    deb="out/debian$release/skeinfly_${version}~deb${release}_amd64.deb"
    obsdeb="out/debian$release/skeinfly-obs_${version}~deb${release}_amd64.deb"
    for package in "$deb" "$obsdeb"; do
      [ -f "$package" ] || fail "no $package"
      # No maintainer script: a postrm alone keeps a removed package in
      # dpkg's config-files state.
      scripts=$(dpkg-deb -I "$package" | grep -oE '\b(preinst|postinst|prerm|postrm)\b' || true)
      [ -z "$scripts" ] || fail "$package has maintainer scripts: $scripts"
      # A summary and a long description of more than one paragraph.
      description=$(dpkg-deb -f "$package" Description)
      [ "$(wc -l <<<"$description")" -ge 4 ] && grep -q '^ \.$' <<<"$description" ||
        fail "$package has no long description: $description"
    done
    echo "== $(basename "$deb")"
    expect_files "the .deb" "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}')" \
      ./usr/bin/skeinfly-check ./usr/bin/skeinfly-live ./usr/bin/skeinfly-render ./usr/lib/skeinfly/Skeinfly_FFGL21.so \
      ./usr/share/doc/skeinfly/LICENSE ./usr/share/doc/skeinfly/README.md \
      ./usr/share/doc/skeinfly/THIRD_PARTY_NOTICES.md ./usr/share/doc/skeinfly/licenses/Apache-2.0.txt \
      ./usr/share/man/man1/skeinfly-render.1.gz ./usr/share/man/man1/skeinfly-live.1.gz \
      ./usr/share/man/man1/skeinfly-check.1.gz \
      ./usr/share/applications/skeinfly-live.desktop \
      $(cd looks && printf './usr/share/skeinfly/looks/%s\n' *.json) \
      $(cd docs && printf './usr/share/doc/skeinfly/docs/%s\n' *.png)
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libopencv-core libepoxy0 libglfw3 libstdc++6 libegl1 libavcodec; do
      grep -q "$library" <<<"$depends" || fail "the .deb does not declare $library: $depends"
    done
    grep -qE "libobs|obs-studio" <<<"$depends" && fail "the skeinfly .deb depends on OBS: $depends"
    echo "== $(basename "$obsdeb")"
    expect_files "the OBS .deb" "$(dpkg-deb -c "$obsdeb" | awk '$1 !~ /^d/ {print $6}')" \
      ./usr/lib/x86_64-linux-gnu/obs-plugins/skeinfly-obs.so ./usr/share/obs/obs-plugins/skeinfly-obs/locale/en-US.ini
    obsdepends=$(dpkg-deb -f "$obsdeb" Depends)
    for needed in "obs-studio" "skeinfly (= ${version}~deb${release})" libobs0; do
      grep -qF "$needed" <<<"$obsdepends" || fail "the OBS .deb does not declare $needed: $obsdepends"
    done

    # The release's own root with OBS, Xvfb and apt but none of the
    # libraries the packages need: apt must find them from the declared
    # dependencies. Downloaded packages are kept between runs.
    build=$([ "$release" = "$here" ] && echo build || echo "build-debian$release")
    base=$(bash scripts/debian-root.sh "$release" install apt ca-certificates obs-studio xvfb xauth | tail -n1)
    archives="$cache/apt-archives-debian$release"
    mkdir -p "$archives/partial"
    bash scripts/in-root.sh --bind "$archives" /var/cache/apt/archives --env DEBIAN_FRONTEND=noninteractive "$base" \
      bash -euo pipefail -c '
        release=$1 version=$2 build=$3 deb=$4 obsdeb=$5
        apt-get install -y -q --no-install-recommends "./$deb" "./$obsdeb" >/tmp/apt-install.log 2>&1 ||
          { cat /tmp/apt-install.log; echo "check-install: apt cannot install the Debian $release packages" >&2; exit 1; }
        # The test program starts libobs itself and names the GL module by
        # the link that libobs-dev adds; OBS and the filter need no such link.
        # It lives in this run'"'"'s layer only.
        opengl=$(ls /usr/lib/x86_64-linux-gnu/libobs-opengl.so.* | head -n1)
        [ -e /usr/lib/x86_64-linux-gnu/libobs-opengl.so ] || ln -s "$(basename "$opengl")" /usr/lib/x86_64-linux-gnu/libobs-opengl.so
        bash scripts/check-install.sh --installed "$version" "$build"
        apt-get remove -y -q skeinfly skeinfly-obs >/tmp/apt-remove.log 2>&1 ||
          { cat /tmp/apt-remove.log; exit 1; }
        # Nothing of the packages left: not in dpkg'"'"'s database (no "rc"
        # state), not on disk.
        if left=$(dpkg -l "skeinfly*" 2>/dev/null | grep "^[a-z][a-z] "); then
          echo "check-install: dpkg still knows after apt remove: $left" >&2
          exit 1
        fi
        for path in /usr/lib/skeinfly /usr/share/skeinfly /usr/share/doc/skeinfly /usr/bin/skeinfly-render \
          /usr/share/obs/obs-plugins/skeinfly-obs; do
          [ ! -e "$path" ] || { echo "check-install: $path is left after apt remove" >&2; exit 1; }
        done
        echo "apt remove left nothing: passed"
      ' check "$release" "$version" "$build" "$deb" "$obsdeb"
    echo "Debian $release packages installed, run and removed: passed"
  done
  ;;
windows)
  version=$(sed -n 's/^constexpr const char\* version = "\(.*\)";/\1/p' build-windows/tools/common/ProgramInfo.h)
  [ -n "$version" ] || fail "build-windows/ holds no configured build (run scripts/build-windows.sh)"
  cpack --config build-windows/CPackConfig.cmake -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
  zip="$work/cpack/skeinfly_${version}_win64.zip"
  [ -f "$zip" ] || fail "no $(basename "$zip")"
  echo "== $(basename "$zip")"
  folder="skeinfly_${version}_win64"
  expect_files "the zip" "$(unzip -Z1 "$zip" | grep -v '/$')" \
    "$folder/Skeinfly_FFGL21.dll" "$folder/skeinfly-render.exe" "$folder/skeinfly-check.exe" "$folder/README.md" \
    "$folder/LICENSE" \
    "$folder/THIRD_PARTY_NOTICES.md" "$folder/licenses/Apache-2.0.txt" \
    $(cd looks && printf "$folder/looks/%s\n" *.json) \
    $(cd docs && printf "$folder/docs/%s\n" *.png)
  echo "zip contents: passed"
  ;;
*)
  fail "say linux or windows"
  ;;
esac
