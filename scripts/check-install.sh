#!/usr/bin/env bash
# Checks the packages as a user gets them.
#   scripts/check-install.sh linux     build/ (scripts/build.sh build first):
#       makes the .deb, checks its files and declared dependencies, unpacks
#       it into a clean prefix (dpkg -x) and, from another folder, renders
#       the demo and checks the module through the installed programs and
#       module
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

version=$(sed -n 's/^constexpr const char\* version = "\(.*\)";/\1/p' build/tools/common/ProgramInfo.h 2>/dev/null ||
  true)

case "${1:-linux}" in
linux)
  [ -n "$version" ] || fail "build/ holds no configured build (run scripts/build.sh build)"
  cpack --config build/CPackConfig.cmake -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
  deb="$work/cpack/skeinfly_${version}_amd64.deb"
  [ -f "$deb" ] || fail "no $(basename "$deb")"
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
  for library in libopencv-core libepoxy0 libglfw3 libstdc++6 libegl1; do
    grep -q "$library" <<<"$depends" || fail "the .deb does not declare $library: $depends"
  done

  # A clean prefix, and a folder of its own to run from: nothing of the
  # build is reachable by a relative path or the current folder.
  prefix="$work/prefix"
  dpkg -x "$deb" "$prefix"
  mkdir "$work/elsewhere"
  cd "$work/elsewhere"
  # Every picture the installed README links to lies where the link points.
  for link in $(grep -o '](docs/[^)]*)' "$prefix/usr/share/doc/skeinfly/README.md" | sed 's/^](//; s/)$//'); do
    [ -f "$prefix/usr/share/doc/skeinfly/$link" ] || fail "the installed README links to $link, which is not installed"
  done
  render="$prefix/usr/bin/skeinfly-render"
  [ "$("$render" --version)" = "skeinfly-render $version" ] || fail "skeinfly-render --version"
  [ "$("$prefix/usr/bin/skeinfly-live" --version)" = "skeinfly-live $version" ] || fail "skeinfly-live --version"
  [ "$("$prefix/usr/bin/skeinfly-check" --version)" = "skeinfly-check $version" ] || fail "skeinfly-check --version"
  "$render" --list --json >listing.json
  grep -q "\"module\": \"$prefix/usr/lib/skeinfly/Skeinfly_FFGL21.so\"" listing.json ||
    fail "the installed renderer does not load the installed module: $(head -3 listing.json)"
  grep -q '"identifier": "QSfw"' listing.json || fail "the installed module is not Skeinfly"
  "$render" --demo --size 320x180 --frames 3 --output demo.png >render.log 2>/dev/null
  [ -s demo.png ] || fail "the installed renderer wrote no demo.png"
  grep -q "Rendered 3 frames of 320x180 with $prefix/usr/lib/skeinfly/Skeinfly_FFGL21.so" render.log ||
    fail "unexpected report: $(cat render.log)"
  # The shipped looks by name, from the installed layout.
  "$render" --demo --size 160x90 --frames 2 --quiet --preset neon --output neon.png >/dev/null ||
    fail "the installed renderer cannot load the shipped look neon"
  # The installed checker on the installed module: the identity and codes
  # rows pass.
  "$prefix/usr/bin/skeinfly-check" "$prefix/usr/lib/skeinfly/Skeinfly_FFGL21.so" --row identity --row codes \
    >check.log || fail "the installed checker does not pass the installed module: $(cat check.log)"
  grep -q "^pass     codes" check.log || fail "unexpected check report: $(cat check.log)"
  # Each manual page is troff that names every option --help names.
  for program in skeinfly-render skeinfly-live skeinfly-check; do
    page="$prefix/usr/share/man/man1/$program.1.gz"
    # The title as troff spells it, its hyphens escaped.
    zcat "$page" | grep -qF ".TH $(sed 's/-/\\-/g' <<<"${program^^}") 1" || fail "$program.1.gz is no manual page"
    for option in $("$prefix/usr/bin/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
      zcat "$page" | grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" || fail "$program.1.gz does not describe $option"
    done
  done
  # A program alone, without its module, says which module it missed.
  cp "$render" "$work/alone"
  if "$work/alone" --list >/dev/null 2>"$work/alone.err"; then fail "a renderer without a module listed one"; fi
  grep -q "Skeinfly_FFGL21.so" "$work/alone.err" || fail "no module named: $(cat "$work/alone.err")"
  cd "$root"
  echo "installed into a clean prefix and rendered the demo from another folder: passed"

  # The OBS filter's package, where the build has it: OBS's folders, OBS and
  # the skeinfly package of this version as dependencies, and the skeinfly
  # package free of OBS.
  obsdeb="$work/cpack/skeinfly-obs_${version}_amd64.deb"
  if [ -f build/obs-plugins/skeinfly-obs.so ]; then
    [ -f "$obsdeb" ] || fail "no $(basename "$obsdeb")"
    echo "== $(basename "$obsdeb")"
    expect_files "the OBS .deb" "$(dpkg-deb -c "$obsdeb" | awk '$1 !~ /^d/ {print $6}')" \
      ./usr/lib/x86_64-linux-gnu/obs-plugins/skeinfly-obs.so ./usr/share/obs/obs-plugins/skeinfly-obs/locale/en-US.ini
    obsdepends=$(dpkg-deb -f "$obsdeb" Depends)
    for needed in "obs-studio" "skeinfly (= $version)" libobs0; do
      grep -qF "$needed" <<<"$obsdepends" || fail "the OBS .deb does not declare $needed: $obsdepends"
    done
    grep -qE "libobs|obs-studio" <<<"$depends" && fail "the skeinfly .deb depends on OBS: $depends"
    # The installed plug-in, in libobs, finds the installed module relative to itself.
    dpkg -x "$obsdeb" "$prefix"
    SKEINFLY_OBS_PLUGIN_FILE="$prefix/usr/lib/x86_64-linux-gnu/obs-plugins/skeinfly-obs.so" \
      SKEINFLY_OBS_PLUGIN_DATA="$prefix/usr/share/obs/obs-plugins/skeinfly-obs" \
      build/tests/obs/obs_filter_test --gtest_filter='*SwarmGathersOnAShapeInTheTopLeftCorner' \
      >"$work/obs.log" 2>&1 || { cat "$work/obs.log"; fail "the installed OBS filter does not work"; }
    grep -qF "effect module $prefix/usr/lib/skeinfly/Skeinfly_FFGL21.so" "$work/obs.log" ||
      fail "the installed OBS filter did not load the installed module: $(grep skeinfly-obs "$work/obs.log")"
    echo "the OBS filter installed into the same prefix found its module and drew the swarm: passed"
  fi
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
