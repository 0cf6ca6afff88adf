#!/usr/bin/env bash
# Builds the parts of Graphviz that galaxy links (cgraph, cdt, pathplan,
# xdot, gvc, and the core, dot_layout and neato_layout plugins, sfdp
# included) as static libraries for 64-bit Windows with MinGW-w64, from
# Debian's own source packages of the Graphviz that the Linux build uses,
# with what those need built the same way:
#   expat   HTML-like labels (the galaxy map's legend)
#   GTS     the triangulation behind neato's overlap removal (overlap=false
#           means "prism" only where GTS is there, as in Debian's build); it
#           needs GLib, and GLib needs PCRE2, libffi and gettext's libintl
# Everything goes into a cache folder outside the source tree, once per
# Graphviz version; a second run finds it there and does nothing:
#   ${STARMAP_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/starmap-windows}/graphviz-VERSION
# Prints that folder on its last line. Quiet: each step logs to a file,
# shown when the step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

host=x86_64-w64-mingw32
jobs=2
cache=${STARMAP_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/starmap-windows}
# A long build on a shared machine: everything below runs under nice.
renice -n 10 $$ >/dev/null

# The Graphviz of the Linux build: its Debian version names the folder.
scripts/install_deps.sh dpkg-dev meson ninja-build autoconf automake libtool bison flex \
  g++-mingw-w64-x86-64 libz-mingw-w64-dev
version=$(dpkg-query -W -f='${source:Version}' libgvc6)
prefix="$cache/graphviz-$version"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache/build.XXXXXX" 2>/dev/null || { mkdir -p "$cache" && mktemp -d "$cache/build.XXXXXX"; })
log="$work/build.log"
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"

# step NAME COMMAND...: runs a step quietly, under nice; on failure shows
# the end of its log and stops.
step() {
  local name=$1
  shift
  echo "graphviz for Windows: $name" >&2
  echo "=== $name: $*" >>"$log"
  if ! "$@" >>"$log" 2>&1; then
    echo "Error: building $name for Windows failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    trap - EXIT  # keep the folder for a look
    exit 1
  fi
}

# Debian's source packages come through apt: one deb-src entry for the
# suite the machine installs from, in a file of its own.
ensure_deb_src() {
  if apt-get source --print-uris -qq graphviz >/dev/null 2>&1; then
    return
  fi
  local sources=/etc/apt/sources.list.d/starmap-deb-src.sources
  local suites uris
  suites=$(sed -n 's/^Suites: *//p' /etc/apt/sources.list.d/debian.sources | head -n 1)
  uris=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources | head -n 1)
  local sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uris" "$suites" | $sudo_cmd tee "$sources" >/dev/null
  $sudo_cmd apt-get update -qq
}

# fetch PACKAGE: Debian's source of PACKAGE, unpacked with its patches into
# $work/src/PACKAGE. GTS's Debian changes touch only its packaging; where
# they cannot be had, its original source is enough.
fetch() {
  local package=${1%=*}
  mkdir -p "$work/dl/$package" "$work/src"
  (cd "$work/dl/$package" && apt-get source -qq --download-only "$1" >>"$log" 2>&1) || true
  local dsc
  dsc=$(ls "$work/dl/$package"/*.dsc)
  if ! (cd "$work/dl/$package" && dpkg-source -x "$(basename "$dsc")" "$work/src/$package") >>"$log" 2>&1; then
    [ "$package" = gts ] || return 1
    mkdir -p "$work/src/$package"
    tar -xzf "$work/dl/$package"/*.orig.tar.gz -C "$work/src/$package" --strip-components=1
  fi
}

export PATH CC="$host-gcc-posix" CXX="$host-g++-posix" AR="$host-ar" RANLIB="$host-ranlib"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:/usr/$host/lib/pkgconfig"
export PKG_CONFIG_PATH=""
# The same generators as the GNU C library in GTS and Graphviz, and no
# fused multiply-add, as in the Linux build.
shim="$root/scripts/graphviz-windows"
base_cflags="-O2 -ffp-contract=off"
shim_cppflags="-include $shim/glibc_random.h"
cmake_args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$base_cflags" -DBUILD_SHARED_LIBS=OFF)
configure_args=(--host="$host" --prefix="$prefix" --disable-shared --enable-static)

build_shim() {
  mkdir -p "$work/shim" "$prefix/lib"
  step "glibc random" "$CC" $base_cflags -Wall -Wextra -c "$shim/glibc_random.c" -o "$work/shim/glibc_random.o"
  step "glibc random (archive)" "$AR" rcs "$prefix/lib/libglibc_random.a" "$work/shim/glibc_random.o"
}

build_expat() {
  local src="$work/src/expat"
  [ -d "$src/expat" ] && src="$src/expat"
  # Debian's source has no configure script; its build makes one.
  step "expat (autoreconf)" env -C "$src" ./buildconf.sh
  autotools expat "$src" --without-docbook --without-xmlwf --without-examples --without-tests
}

build_pcre2() {
  step "pcre2 (configure)" cmake -S "$work/src/pcre2" -B "$work/b/pcre2" "${cmake_args[@]}" \
    -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF
  step "pcre2" cmake --build "$work/b/pcre2" -j"$jobs"
  step "pcre2 (install)" cmake --install "$work/b/pcre2"
}

# autotools NAME SRC [CONFIGURE ARGS...]: configure, build and install
# with the cross compilers, out of the source tree.
autotools() {
  local name=$1 src=$2
  shift 2
  mkdir -p "$work/b/$name"
  step "$name (configure)" env -C "$work/b/$name" "$src/configure" "${configure_args[@]}" \
    CFLAGS="$base_cflags" "$@"
  step "$name" make -C "$work/b/$name" -j"$jobs"
  step "$name (install)" make -C "$work/b/$name" install
}

build_libffi() {
  autotools libffi "$work/src/libffi" --disable-docs --disable-multi-os-directory
}

# gettext's libintl alone (GLib's translations): the rest of gettext is
# not needed.
build_libintl() {
  local src="$work/src/gettext/gettext-runtime"
  mkdir -p "$work/b/gettext"
  step "libintl (configure)" env -C "$work/b/gettext" "$src/configure" "${configure_args[@]}" \
    CFLAGS="$base_cflags" --disable-libasprintf --disable-java --disable-csharp \
    --disable-openmp --disable-threads --without-libiconv-prefix am_cv_func_iconv=no
  # Debian's patches touch configure.ac (for parts of gettext not built
  # here): the shipped configure script is kept, not made again.
  local keep=(ACLOCAL=true AUTOCONF=true AUTOMAKE=true AUTOHEADER=true)
  step "libintl" make -C "$work/b/gettext/intl" -j"$jobs" "${keep[@]}"
  step "libintl (install)" make -C "$work/b/gettext/intl" install "${keep[@]}"
}

build_glib() {
  cat >"$work/cross.ini" <<EOF
[binaries]
c = '$CC'
cpp = '$CXX'
ar = '$AR'
strip = '$host-strip'
windres = '$host-windres'
pkgconfig = 'pkg-config'

[properties]
pkg_config_libdir = '$PKG_CONFIG_LIBDIR'

[built-in options]
c_args = ['-I$prefix/include']
c_link_args = ['-L$prefix/lib']

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
  step "glib (configure)" meson setup "$work/b/glib" "$work/src/glib2.0" --cross-file "$work/cross.ini" \
    --prefix="$prefix" --libdir=lib --buildtype=release -Ddefault_library=static \
    -Dtests=false -Dinstalled_tests=false -Dnls=disabled -Dman=false -Dgtk_doc=false \
    -Dlibelf=disabled -Dsysprof=disabled -Dlibmount=disabled -Dselinux=disabled -Dxattr=false
  step "glib" ninja -C "$work/b/glib" -j"$jobs"
  step "glib (install)" meson install -C "$work/b/glib" --no-rebuild
}

# GTS runs a program of its own at build time to learn the machine's
# floating-point rounding: the build machine's is the same IEEE doubles.
build_gts() {
  local src="$work/src/gts"
  step "gts (rounding)" gcc -O2 "$src/src/predicates_init.c" -o "$work/predicates_init"
  "$work/predicates_init" >"$src/src/predicates_init.h"
  touch -r "$src/src/predicates_init.c" "$work/predicates_init" "$src/src/predicates_init.h"
  mkdir -p "$work/b/gts"
  step "gts (configure)" env -C "$work/b/gts" "$src/configure" "${configure_args[@]}" \
    CFLAGS="$base_cflags" CPPFLAGS="$shim_cppflags"
  step "gts" make -C "$work/b/gts/src" -j"$jobs" libgts.la
  step "gts (install)" make -C "$work/b/gts/src" install-libLTLIBRARIES install-includeHEADERS
  step "gts (pkg-config)" make -C "$work/b/gts" install-pkgconfigDATA
}

# The libraries galaxy's plugins need, in the order of Graphviz's own
# lib/Makefile.am, then the plugins.
graphviz_libs=(cdt cgraph pathplan vpsc rbtree ortho sparse patchwork common pack xdot label
               gvc circogen dotgen fdpgen neatogen twopigen sfdpgen osage)
graphviz_plugins=(core dot_layout neato_layout)

# Graphviz's headers import every function from its DLLs on Windows; a
# static library has none to import from, so they declare them plain
# extern, as everywhere else.
graphviz_static_headers() {
  grep -rl '__declspec(dllimport)' "$1/lib" "$1/plugin" |
    xargs sed -i 's/__declspec(dllimport)/extern/g'
}

build_graphviz() {
  local src="$work/src/graphviz" b="$work/b/graphviz"
  # autogen.sh as in Debian's build, outside any Git clone: the same
  # version (2.43.0, date 0) as the Linux library.
  step "graphviz (autogen)" env -C "$src" GIT_DIR=/nonexistent ./autogen.sh NOCONFIG
  step "graphviz (static headers)" graphviz_static_headers "$src"
  mkdir -p "$b"
  step "graphviz (configure)" env -C "$b" "$src/configure" "${configure_args[@]}" \
    CFLAGS="$base_cflags" CXXFLAGS="$base_cflags" \
    CPPFLAGS="$shim_cppflags -DXML_STATIC -I$prefix/include" LDFLAGS="-L$prefix/lib" \
    ac_cv_func_drand48=yes ac_cv_func_srand48=yes ac_cv_func_lrand48=yes \
    --disable-ltdl --without-x --with-expat --with-expatincludedir="$prefix/include" \
    --with-expatlibdir="$prefix/lib" --with-gts --with-sfdp --with-ortho --with-digcola \
    --with-ipsepcola --without-zlib --without-devil --without-webp --without-poppler \
    --without-rsvg --without-ghostscript --without-visio --without-pangocairo --without-lasi \
    --without-glitz --without-freetype2 --without-fontconfig --without-gdk --without-gdk-pixbuf \
    --without-gtk --without-gtkgl --without-gtkglext --without-ann --without-glade \
    --without-ming --without-qt --without-quartz --without-gdiplus --without-libgd \
    --without-glut --without-smyrna --disable-swig --disable-sharp --disable-go \
    --disable-guile --disable-io --disable-java --disable-lua --disable-ocaml --disable-perl \
    --disable-php --disable-python --disable-python2 --disable-python3 --disable-r \
    --disable-ruby --disable-tcl
  local dir
  for dir in "${graphviz_libs[@]/#/lib/}" "${graphviz_plugins[@]/#/plugin/}"; do
    step "graphviz $dir" make -C "$b/$dir" -j"$jobs"
  done
  for dir in lib/cdt lib/cgraph lib/pathplan lib/xdot lib/gvc "${graphviz_plugins[@]/#/plugin/}"; do
    step "graphviz $dir (install)" make -C "$b/$dir" install
  done
}

ensure_deb_src
for package in expat pcre2 libffi gettext glib2.0 gts "graphviz=$version"; do
  step "source of ${package%=*}" fetch "$package"
done
build_shim
build_expat
build_pcre2
build_libffi
build_libintl
build_glib
build_gts
build_graphviz
touch "$prefix/.complete"
echo "$prefix"
