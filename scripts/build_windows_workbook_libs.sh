#!/usr/bin/env bash
# Builds the libraries of the workbook reader, expat and libzip, as static
# libraries for 64-bit Windows with MinGW-w64, from Debian's own source
# packages of the versions the Linux build uses; zlib is Debian's MinGW
# build (libz-mingw-w64-dev). Each goes into a cache folder outside the
# source tree, once per version; a second run finds them and does nothing:
#   ${STARMAP_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/starmap-windows}/expat-VERSION
#   .../libzip-VERSION
# Then installs both into PREFIX (the first argument), where the windows
# preset looks for them. Quiet: each step logs to a file, shown when the
# step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dest=${1:?usage: build_windows_workbook_libs.sh PREFIX}

host=x86_64-w64-mingw32
cache=${STARMAP_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/starmap-windows}
renice -n 10 $$ >/dev/null

scripts/install_deps.sh dpkg-dev cmake autoconf automake libtool g++-mingw-w64-x86-64 \
  libz-mingw-w64-dev libexpat1-dev libzip-dev
mkdir -p "$cache"

# Debian's source packages come through apt: one deb-src entry for the
# suite the machine installs from, in a file of its own.
ensure_deb_src() {
  if apt-get source --print-uris -qq expat >/dev/null 2>&1; then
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

# build NAME SOURCE_PACKAGE VERSION HOW ARGS...: Debian's source of the
# package at that version, patched, built with HOW (cmake or autotools,
# given ARGS) and installed into its cache folder; prints that folder.
build() {
  local name=$1 package=$2 version=$3 how=$4
  shift 4
  local prefix="$cache/$name-$version"
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    return
  fi
  ensure_deb_src
  local work
  work=$(mktemp -d "${TMPDIR:-/tmp}/starmap-$name.XXXXXX")
  local log="$work/build.log"
  rm -rf "$prefix"
  echo "$name for Windows: building (log in $log)" >&2
  # The exact version, or else the suite's newest of the same package
  # (a security update of the installed one); the folder keeps the name of
  # the version the Linux build uses, so that a second run finds it.
  if ! (cd "$work" && { apt-get source -qq --download-only "$package=$version" ||
                         apt-get source -qq --download-only "$package"; } &&
        dpkg-source -x ./*.dsc src && "$how" "$work" "$prefix" "$@") >"$log" 2>&1; then
    echo "Error: building $name for Windows failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
  touch "$prefix/.complete"
  rm -rf "$work"
  echo "$prefix"
}

with_cmake() {
  local work=$1 prefix=$2
  shift 2
  cmake -S "$work/src" -B "$work/b" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="-O2 -ffp-contract=off" -DBUILD_SHARED_LIBS=OFF "$@" &&
    cmake --build "$work/b" -j2 && cmake --install "$work/b"
}

# Debian builds expat with its own autotools files (its patches assume
# their configuration header), so the same here.
with_autotools() {
  local work=$1 prefix=$2 src=$1/src
  shift 2
  [ -d "$src/expat" ] && src=$src/expat
  (cd "$src" && ./buildconf.sh) && mkdir -p "$work/b" &&
    (cd "$work/b" && "$src/configure" --host="$host" --prefix="$prefix" --disable-shared \
       --enable-static CC="$host-gcc-posix" CFLAGS="-O2 -ffp-contract=off" "$@") &&
    make -C "$work/b" -j2 && make -C "$work/b" install
}

expat_version=$(dpkg-query -W -f='${source:Version}' libexpat1)
libzip_version=$(dpkg-query -W -f='${source:Version}' libzip-dev)
expat=$(build expat expat "$expat_version" with_autotools --without-docbook --without-xmlwf \
  --without-examples --without-tests)
libzip=$(build libzip libzip "$libzip_version" with_cmake -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
  -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DBUILD_OSSFUZZ=OFF)

# The windows preset finds both beside GoogleTest.
mkdir -p "$dest"
cp -r "$expat/." "$libzip/." "$dest/"
rm -f "$dest/.complete"
