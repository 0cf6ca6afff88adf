#!/usr/bin/env bash
# Builds the parts of Graphviz that galaxy links (cdt, cgraph, pathplan,
# xdot, gvc with its common code, the core plugin's SVG renderer and the
# dot and neato layout plugins, sfdp and neato's spline router included) as
# static libraries for 64-bit Windows with MinGW-w64, from Debian's own
# source package of the Graphviz the Linux build uses, and expat (the map's
# HTML-like legend) from Debian's source the same way.
#
# Left out: GTS and GLib. Graphviz uses GTS for overlap=prism and sfdp's
# smoothing, which galaxy's map does not ask for; with overlap=scale sfdp's
# triangulation-based step has nothing to do on either platform, so the map
# is the same without it (scripts/test_windows.sh compares a 200-system one).
# libltdl (loading plugins from DLLs) is left out too: galaxy links its
# plugins. MinGW has no <regex.h>: scripts/graphviz-windows/regex/ stands in
# for it, failing every pattern (see there why that is enough).
#
# Everything goes into a cache folder outside the source tree, once per
# Graphviz version; a second run finds it there and does nothing:
#   ${STARMAP_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/starmap-windows}/graphviz-VERSION-HASH
# The build installs into a staging folder beside it and renames that into
# place only when every step has passed, so an interrupted or failed build
# never leaves a folder that looks done. Prints that folder on its last
# line. Quiet: each step logs to a file, shown when the step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

host=x86_64-w64-mingw32
jobs=2
cache=${STARMAP_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/starmap-windows}
# The shim's sources are part of what is built: a change to them builds
# again, into a folder of its own.
shim="$root/scripts/graphviz-windows"
shim_hash=$(cat "$shim/glibc_random.c" "$shim/glibc_random.h" "$shim/regex/regex.h" "$root/scripts/build_windows_graphviz.sh" |
  sha256sum | cut -c1-12)

# The Graphviz of the Linux build: its Debian version names the folder.
scripts/install_deps.sh dpkg-dev cmake autoconf automake libtool bison flex \
  g++-mingw-w64-x86-64 libz-mingw-w64-dev libgvc6
version=$(dpkg-query -W -f='${source:Version}' libgvc6)
prefix="$cache/graphviz-$version-$shim_hash"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
final=$prefix
# A long build on a shared machine: everything below runs under nice.
renice -n 10 $$ >/dev/null

mkdir -p "$cache"
work=$(mktemp -d "$cache/build.XXXXXX")
log="$work/build.log"
trap 'rm -rf "$work"' EXIT
# Installed into $work/prefix; galaxy's build reads only its lib/ and
# include/, so the folder may move after.
prefix="$work/prefix"
mkdir -p "$prefix/lib" "$prefix/include"

# step NAME COMMAND...: runs a step quietly; on failure shows the end of
# its log and stops, keeping the work folder for a look.
step() {
  local name=$1
  shift
  echo "graphviz for Windows: $name" >&2
  echo "=== $name: $*" >>"$log"
  if ! "$@" >>"$log" 2>&1 </dev/null; then
    echo "Error: building $name for Windows failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    trap - EXIT
    exit 1
  fi
}

# Debian's source packages come through apt: one deb-src entry for the
# suites the machine installs from, in a file of its own.
ensure_deb_src() {
  if apt-get source --print-uris -qq graphviz >/dev/null 2>&1; then
    return
  fi
  local suites uris sudo_cmd=""
  suites=$(sed -n 's/^Suites: *//p' /etc/apt/sources.list.d/debian.sources | head -n 1)
  uris=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources | head -n 1)
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uris" "$suites" | $sudo_cmd tee /etc/apt/sources.list.d/starmap-deb-src.sources >/dev/null
  $sudo_cmd apt-get update -qq
}

# fetch PACKAGE[=VERSION]: Debian's source, unpacked with its patches into
# $work/src/PACKAGE.
fetch() {
  local package=${1%=*}
  mkdir -p "$work/dl/$package" "$work/src"
  (cd "$work/dl/$package" && apt-get source -qq --download-only "$1")
  (cd "$work/dl/$package" && dpkg-source -x ./*.dsc "$work/src/$package")
}

export CC="$host-gcc-posix" CXX="$host-g++-posix" AR="$host-ar" RANLIB="$host-ranlib"
# No fused multiply-add, as in the Linux build; the GNU C library's random
# generators (see glibc_random.h) in front of every file of Graphviz.
base_cflags="-O2 -ffp-contract=off"

build_shim() {
  step "glibc random" "$CC" $base_cflags -Wall -Wextra -c "$shim/glibc_random.c" \
    -o "$work/glibc_random.o"
  step "glibc random (archive)" "$AR" rcs "$prefix/lib/libglibc_random.a" "$work/glibc_random.o"
  cp "$shim/glibc_random.h" "$prefix/include/"
}

build_expat() {
  # Debian's security fixes test "#if XML_DTD == 1", as expat's autotools
  # configuration defines it; its CMake one defines it empty.
  sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$work/src/expat/expat/expat_config.h.cmake"
  step "expat (configure)" cmake -S "$work/src/expat/expat" -B "$work/b/expat" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$base_cflags" \
    -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF
  step "expat" cmake --build "$work/b/expat" -j"$jobs"
  step "expat (install)" cmake --install "$work/b/expat"
}

# The libraries the three plugins are made of, in the order of Graphviz's
# own lib/Makefile.am, then the plugins.
graphviz_libs=(cdt cgraph pathplan vpsc rbtree ortho sparse patchwork common pack xdot label
               gvc circogen dotgen fdpgen neatogen twopigen sfdpgen osage)
graphviz_plugins=(core dot_layout neato_layout)

# Graphviz's headers import every function from its DLLs on Windows; a
# static library has none to import from, so they declare them plain
# extern, as everywhere else. And the neato plugin's Windows build names a
# list of its exports that the source package lacks: its one symbol.
graphviz_static_headers() {
  grep -rl '__declspec(dllimport)' "$1/lib" "$1/plugin" |
    xargs sed -i 's/__declspec(dllimport)/extern/g'
  echo gvplugin_neato_layout_LTX_library >"$1/plugin/neato_layout/gvplugin_neato_layout.def"
}

graphviz_configure() {
  # --no-recursion: libltdl's own configure script is not run (galaxy
  # loads no plugin); its libtool check of the Windows dynamic linker
  # does not finish when cross-compiling.
  env -C "$1" "$2/configure" --no-recursion --host="$host" --prefix="$prefix" \
    --disable-shared --enable-static --disable-dependency-tracking \
    CFLAGS="$base_cflags" CXXFLAGS="$base_cflags" \
    CPPFLAGS="-include $shim/glibc_random.h -DXML_STATIC -I$prefix/include -I$shim/regex" \
    LDFLAGS="-L$prefix/lib" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" \
    ac_cv_func_drand48=yes ac_cv_func_srand48=yes ac_cv_func_lrand48=yes \
    --disable-ltdl --without-x --with-expat --with-expatincludedir="$prefix/include" \
    --with-expatlibdir="$prefix/lib" --without-gts --with-sfdp --with-ortho --with-digcola \
    --with-ipsepcola --without-zlib --without-devil --without-webp --without-poppler \
    --without-rsvg --without-ghostscript --without-visio --without-pangocairo --without-lasi \
    --without-glitz --without-freetype2 --without-fontconfig --without-gdk --without-gdk-pixbuf \
    --without-gtk --without-gtkgl --without-gtkglext --without-ann --without-glade \
    --without-ming --without-qt --without-quartz --without-gdiplus --without-libgd \
    --without-glut --without-smyrna --disable-swig --disable-sharp --disable-go \
    --disable-guile --disable-io --disable-java --disable-lua --disable-ocaml --disable-perl \
    --disable-php --disable-python --disable-python2 --disable-python3 --disable-r \
    --disable-ruby --disable-tcl
}

build_graphviz() {
  local src="$work/src/graphviz" b="$work/b/graphviz"
  # autogen.sh as in Debian's build, outside any Git clone: the same
  # version (2.43.0, date 0) as the Linux library.
  step "graphviz (autogen)" env -C "$src" GIT_DIR=/nonexistent ./autogen.sh NOCONFIG
  step "graphviz (static headers)" graphviz_static_headers "$src"
  mkdir -p "$b"
  step "graphviz (configure)" graphviz_configure "$b" "$src"
  local dir
  for dir in "${graphviz_libs[@]/#/lib/}" "${graphviz_plugins[@]/#/plugin/}"; do
    step "graphviz $dir" make -C "$b/$dir" -j"$jobs"
  done
  # lib/common installs headers (types.h, geom.h, ...) that gvc.h includes.
  step "graphviz lib/common (headers)" make -C "$b/lib/common" install-pkgincludeHEADERS
  for dir in lib/cdt lib/cgraph lib/pathplan lib/xdot lib/gvc "${graphviz_plugins[@]/#/plugin/}"; do
    step "graphviz $dir (install)" make -C "$b/$dir" install
  done
}

start=$(date +%s)
ensure_deb_src
step "source of expat" fetch expat
step "source of graphviz" fetch "graphviz=$version"
build_shim
build_expat
build_graphviz
touch "$prefix/.complete"
# A folder left by an older, unmarked run is not the finished build.
[ -d "$final" ] && [ ! -f "$final/.complete" ] && rm -rf "$final"
mv -T "$prefix" "$final" 2>/dev/null || [ -f "$final/.complete" ] ||
  { echo "Error: could not move the Graphviz build into $final" >&2; exit 1; }
prefix=$final
echo "graphviz for Windows: built in $(( $(date +%s) - start )) s" >&2
echo "$prefix"
