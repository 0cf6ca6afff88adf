#!/usr/bin/env bash
# Installs a build into a scratch prefix, then uses the installed tools the
# way the README does: from PATH, on the bundled design sheet, and mapdump
# as git's textconv filter by its bare name.
#
#   tests/install_check.sh CMAKE BUILD SOURCE PROJECT VERSION
set -euo pipefail
cmake=$1 build=$2 source=$3 project=$4 version=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
fail() { echo "install check: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
  { cat "$scratch/install.log"; fail "cmake --install failed"; }
for tool in mapbake sheetgen mapdump sheetlint; do
  [ -x "$prefix/bin/$tool" ] || fail "$tool is not in $prefix/bin"
done
docs=$prefix/share/doc/$project
cmp -s "$source/README.md" "$docs/README.md" || fail "README.md is not in $docs"
if [ -d "$source/docs" ]; then
  diff -r "$source/docs" "$docs/docs" >/dev/null || fail "docs/ is not in $docs"
fi

export PATH="$prefix/bin:$PATH"
for tool in mapdump sheetlint; do
  got=$("$tool" --version) || fail "$tool --version failed"
  [ "$got" = "$tool ($project) $version" ] || fail "$tool --version printed: $got"
  "$tool" --help >/dev/null || fail "$tool --help failed"
done

# The pipeline, as scripts/example.sh runs it from the build.
mkdir "$scratch/out"
cd "$scratch/out"
sheetgen "$source/examples/design_sheet.csv" >/dev/null || fail "sheetgen failed"
sheetlint --system ./*.csv >/dev/null || fail "sheetlint found errors in sheetgen's output"
sheets=(./*.csv)
[ ${#sheets[@]} -ge 2 ] || fail "sheetgen wrote fewer than two system sheets"
for i in 0 1; do
  mapbake "${sheets[$i]}" "$i.map" "$i.ini" >/dev/null || fail "mapbake failed on ${sheets[$i]}"
  mapdump "$i.map" >/dev/null || fail "mapdump failed on $i.map"
done

# The README's git setup, word for word, in a repository of its own; a
# damaged map file stops git diff with mapdump's reason.
mkdir "$scratch/repo"
cd "$scratch/repo"
export HOME=$scratch GIT_CONFIG_NOSYSTEM=1
git -c init.defaultBranch=main init -q
git config user.name Tester
git config user.email tester@example.invalid
git config diff.mapdump.textconv mapdump
echo '*.map diff=mapdump' >> .gitattributes
cp "$scratch/out/0.map" system.map
git add .gitattributes system.map
git commit -q -m map
cp "$scratch/out/1.map" system.map
git diff --no-color >"$scratch/diff.txt" || fail "git diff failed on a good map file"
grep -q '^+entity 0 ' "$scratch/diff.txt" || fail "git diff shows no entity line"
head -c 10 "$scratch/out/0.map" > system.map
if git diff --no-color >/dev/null 2>"$scratch/errors.txt"; then
  fail "git diff of a damaged map file succeeded"
fi
grep -q '^Error: .*system\.map at byte 4: ' "$scratch/errors.txt" ||
  fail "git diff does not show why: $(cat "$scratch/errors.txt")"
echo "install check: 4 tools in $prefix/bin ran; git diff shows mapdump's listing and errors"
