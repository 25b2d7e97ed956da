#!/usr/bin/env bash
# Builds the Windows libraries the program links into one prefix, from Debian's own source
# packages of the versions the build machine uses: Qt (base, svg, multimedia, websockets), QCoro,
# nlohmann-json and zlib; and 7-Zip's console program for the tests. Called by scripts/windows-toolchain, which decides whether a build is
# needed; this file's content and the patches beside it are part of the prefix's stamp, so any
# change here builds a new prefix.
#
#   toolchain-recipe.sh <prefix> <work folder> <versions file>
#
# The versions file holds "<source package> <version>" lines. A file <source package>-*.patch
# beside this one is applied to that package's source once it is unpacked; a patch that no
# longer applies stops the build.
#
# Qt Svg is the exception to Debian's sources: the mirror does not serve its files, so it comes
# from the upstream tag archive in the shared sources folder (QUILVO_SHARED_SOURCES, by default
# ../shared/sources beside the clone), checked against the SHA-256 pinned below.
set -euo pipefail
shopt -s inherit_errexit

prefix=$1
work=$2
versions=$3
here=$(cd "$(dirname "$0")" && pwd)
toolchain_file=$here/../../cmake/windows/mingw-w64-x86_64.cmake
triple=x86_64-w64-mingw32
jobs=$(nproc)

started=$(date +%s)
# Progress goes to stderr: fetch_source's standard output is the folder it unpacked.
step() { printf 'windows-toolchain: [%4ds] %s\n' "$(($(date +%s) - started))" "$*" >&2; }
version_of() { awk -v p="$1" '$1 == p { print $2 }' "$versions"; }

shared_sources=${QUILVO_SHARED_SOURCES:-$here/../../../shared/sources}
# `git archive --prefix=qtsvg-everywhere-src-6.4.2/ v6.4.2` of Qt Svg (commit 54066fe644f2).
qtsvg_archive=qtsvg-everywhere-src-6.4.2.tar.xz
qtsvg_sha256=2d3c09923e2aafb55e460b7a8342a7059642e22d5e8f206314cb3c38629ff4a7

mkdir -p "$work/src" "$prefix"
cd "$work"

# --- Sources: apt-get source through a deb-src list of our own, so the machine's apt setup is
# left alone. Every suite the host may have taken a version from is listed.
apt_root=$work/apt
mkdir -p "$apt_root/sources.list.d" "$apt_root/lists/partial" "$apt_root/cache/archives/partial"
cat >"$apt_root/sources.list.d/debian-src.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_options=(
  -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::Etc::SourceParts=$apt_root/sources.list.d"
  -o "Dir::State::Lists=$apt_root/lists"
  -o "Dir::Cache=$apt_root/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=root"
)

# A source package by apt-get source. Where the mirror does not serve a file the package's .dsc
# names, the file is taken from QUILVO_WINDOWS_SOURCES (a folder of Debian source files) when it is
# there; dpkg-source checks every file against the SHA-256 the .dsc gives, wherever it came from.
fetch_source() { # <source package> → prints the unpacked folder
  local package=$1 version
  version=$(version_of "$package")
  local folder=$work/src/$package
  if [ ! -f "$folder/.unpacked" ]; then
    step "source $package $version"
    rm -rf "$folder" "$work/dl/$package"
    mkdir -p "$work/dl/$package"
    if ! (cd "$work/dl/$package" && apt-get "${apt_options[@]}" source --download-only -q "$package=$version" \
      >"$work/dl/$package.log" 2>&1); then
      local dsc name
      dsc=$(ls "$work/dl/$package"/*.dsc 2>/dev/null | head -n 1)
      [ -n "$dsc" ] || { cat "$work/dl/$package.log" >&2; exit 1; }
      for name in $(awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $3 }' "$dsc"); do
        [ -f "$work/dl/$package/$name" ] && continue
        if [ -n "${QUILVO_WINDOWS_SOURCES:-}" ] && [ -f "$QUILVO_WINDOWS_SOURCES/$name" ]; then
          cp "$QUILVO_WINDOWS_SOURCES/$name" "$work/dl/$package/"
        else
          echo "windows-toolchain: the Debian mirror does not serve $name (source of $package $version);" >&2
          echo "windows-toolchain: put it in a folder named by QUILVO_WINDOWS_SOURCES and run again" >&2
          exit 1
        fi
      done
    fi
    dpkg-source -x "$work/dl/$package"/*.dsc "$folder" >/dev/null 2>"$work/dl/$package.unpack.log" ||
      { cat "$work/dl/$package.unpack.log" >&2; exit 1; }
    apply_patches "$package" "$folder"
    touch "$folder/.unpacked"
  fi
  echo "$folder"
}

apply_patches() { # <source package> <unpacked folder>
  local patch_file
  for patch_file in "$here/$1"-*.patch; do
    [ -f "$patch_file" ] || continue
    step "patch $1: $(basename "$patch_file")"
    if ! patch -d "$2" -p1 --forward --batch --dry-run <"$patch_file" >"$work/patch.log" 2>&1; then
      cat "$work/patch.log" >&2
      echo "windows-toolchain: $(basename "$patch_file") no longer matches the source of $1: look again at what it mends" >&2
      exit 1
    fi
    patch -d "$2" -p1 --forward --batch --quiet <"$patch_file"
  done
}

# Qt Svg from its upstream tag archive, checked by its pinned digest and against the version the
# build machine's Qt Svg has (Debian's 6.4.2-2 is upstream 6.4.2).
fetch_qtsvg() { # → prints the unpacked folder
  local folder=$work/src/qt6-svg upstream
  upstream=$(version_of qt6-svg)
  upstream=${upstream%-*}
  [ "$qtsvg_archive" = "qtsvg-everywhere-src-$upstream.tar.xz" ] || {
    echo "windows-toolchain: the build machine has Qt Svg $upstream, the recipe pins $qtsvg_archive" >&2
    exit 1
  }
  if [ ! -f "$folder/.unpacked" ]; then
    step "source qt6-svg $upstream (upstream tag archive)"
    [ -f "$shared_sources/$qtsvg_archive" ] || {
      echo "windows-toolchain: $shared_sources/$qtsvg_archive is missing (Qt Svg's source, which the" \
        "Debian mirror does not serve; QUILVO_SHARED_SOURCES names another folder)" >&2
      exit 1
    }
    echo "$qtsvg_sha256  $shared_sources/$qtsvg_archive" | sha256sum --check --quiet >&2 || {
      echo "windows-toolchain: $shared_sources/$qtsvg_archive is not the pinned archive" >&2
      exit 1
    }
    rm -rf "$folder"
    mkdir -p "$folder"
    tar -xJf "$shared_sources/$qtsvg_archive" -C "$folder" --strip-components=1
    apply_patches qt6-svg "$folder"
    touch "$folder/.unpacked"
  fi
  echo "$folder"
}

step "apt-get update (deb-src, private lists)"
apt-get "${apt_options[@]}" update -q >/dev/null

common_cmake=(
  -G Ninja
  -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_TOOLCHAIN_FILE=$toolchain_file"
  "-DQUILVO_WINDOWS_PREFIX=$prefix"
  "-DCMAKE_INSTALL_PREFIX=$prefix"
  "-DCMAKE_PREFIX_PATH=$prefix"
)
qt_cmake=(
  "${common_cmake[@]}"
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
)

# A part built and installed before an interruption is not built again.
built() { [ -f "$work/built-$1" ]; }

build_install() { # <name> <build folder>
  step "build $1"
  cmake --build "$2" -j "$jobs" >"$2/build.log" 2>&1 || { tail -n 40 "$2/build.log"; exit 1; }
  step "install $1"
  cmake --install "$2" >/dev/null
  touch "$work/built-$1"
}

configure() { # <name> <source> <build> <cmake arguments…>
  local name=$1 source=$2 build=$3
  shift 3
  step "configure $name"
  rm -rf "$build"
  cmake -S "$source" -B "$build" "$@" >"$work/configure-$name.log" 2>&1 ||
    { tail -n 60 "$work/configure-$name.log"; exit 1; }
}

# One library: fetched, configured, built and installed, unless an earlier run did.
part() { # <name> <source package> <cmake arguments…>
  local name=$1 package=$2 source
  shift 2
  built "$name" && return 0
  source=$(fetch_source "$package")
  configure "$name" "$source" "$work/build/$name" "$@"
  build_install "$name" "$work/build/$name"
}

# --- nlohmann-json: headers and CMake package only.
part nlohmann-json nlohmann-json3 "${common_cmake[@]}" -DJSON_BuildTests=OFF -DJSON_Install=ON

# --- Qt base: what the program uses and no more. Schannel for TLS, DirectWrite for fonts, the
# bundled third-party libraries, no OpenGL (the program paints with the raster engine).
part qtbase qt6-base "${qt_cmake[@]}" \
    -DBUILD_SHARED_LIBS=ON \
    -DFEATURE_opengl=OFF -DINPUT_opengl=no \
    -DFEATURE_dbus=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_pkg_config=OFF \
    -DFEATURE_openssl=OFF -DINPUT_openssl=no -DFEATURE_schannel=ON \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF \
    -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_directwrite3=ON \
    -DFEATURE_androiddeployqt=OFF -DFEATURE_windeployqt=OFF

# --- Qt Shader Tools: Qt Multimedia's build needs the module (its shaders are baked by the build
# machine's qsb).
part qtshadertools qt6-shadertools "${qt_cmake[@]}"

# --- Qt Multimedia with its Windows Media Foundation backend only.
if ! built qtmultimedia; then
  qtmultimedia=$(fetch_source qt6-multimedia)
  # Qt names Media Foundation's libraries and headers as the Windows SDK spells them (Mf, Mfplat,
  # Mferror.h, …); MinGW spells them in lower case, which a Linux file system tells apart. The
  # libraries are named to CMake; the headers get aliases in a folder of their own.
  mingw_lib=/usr/$triple/lib
  aliases=$work/header-aliases
  mkdir -p "$aliases"
  # (One Qt source also spells a Qt header so: "QUrl.h".)
  header_folders=("/usr/$triple/include" "$prefix"/include/Qt*)
  grep -rhoE '#include[[:space:]]*[<"][A-Za-z0-9_]+\.h[>"]' "$qtmultimedia/src" | sed -E 's/.*[<"](.*)[>"]/\1/' |
    sort -u | while read -r header; do
      spelled=$(find "${header_folders[@]}" -maxdepth 1 -iname "$header" -print -quit)
      if [ -n "$spelled" ] && [ "$(basename "$spelled")" != "$header" ]; then
        ln -sf "$spelled" "$aliases/$header"
      fi
    done
  configure qtmultimedia "$qtmultimedia" "$work/build/qtmultimedia" "${qt_cmake[@]}" \
    -DFEATURE_ffmpeg=OFF -DFEATURE_gstreamer=OFF -DFEATURE_spatialaudio=OFF \
    -DFEATURE_spatialaudio_quick3d=OFF -DFEATURE_wmf=ON "-DCMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES=$aliases" \
    -DWMF_MF_LIBRARY=$mingw_lib/libmf.a -DWMF_MFUUID_LIBRARY=$mingw_lib/libmfuuid.a \
    -DWMF_MFPLAT_LIBRARY=$mingw_lib/libmfplat.a -DWMF_MFCORE_LIBRARY=$mingw_lib/libmfcore.a \
    -DWMF_PROPSYS_LIBRARY=$mingw_lib/libpropsys.a
  build_install qtmultimedia "$work/build/qtmultimedia"
fi

# --- Qt Svg (icons and the logo).
if ! built qtsvg; then
  qtsvg=$(fetch_qtsvg)
  configure qtsvg "$qtsvg" "$work/build/qtsvg" "${qt_cmake[@]}"
  build_install qtsvg "$work/build/qtsvg"
fi

# --- Qt WebSockets (the local engine's events).
part qtwebsockets qt6-websockets "${qt_cmake[@]}"

# --- QCoro: the Core and Network parts.
part qcoro qcoro "${common_cmake[@]}" \
  -DUSE_QT_VERSION=6 -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DQCORO_BUILD_EXAMPLES=OFF \
  -DQCORO_WITH_QTDBUS=OFF -DQCORO_WITH_QML=OFF -DQCORO_WITH_QTQUICK=OFF \
  -DQCORO_WITH_QTWEBSOCKETS=OFF

# --- zlib: a static library (the program's own inflate; Qt keeps its bundled copy). Last: its
# zlib.h in the prefix would shadow Qt's bundled one (whose names carry a z_ prefix) in every Qt
# module built after it.
if ! built zlib; then
  zlib=$(fetch_source zlib)
  step "build zlib"
  # Debian's source leaves out zlib's Windows makefile: its dozen C files are compiled directly.
  mkdir -p "$work/build/zlib"
  (
    cd "$work/build/zlib"
    for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
      inftrees trees uncompr zutil; do
      $triple-gcc-posix -O2 -c "$zlib/$c.c" -o "$c.o"
    done
    rm -f libz.a
    $triple-ar rcs libz.a ./*.o
  ) >"$work/zlib.log" 2>&1 || { cat "$work/zlib.log"; exit 1; }
  install -D -m 644 "$work/build/zlib/libz.a" "$prefix/lib/libz.a"
  install -D -m 644 "$zlib/zlib.h" "$prefix/include/zlib.h"
  install -D -m 644 "$zlib/zconf.h" "$prefix/include/zconf.h"
  touch "$work/built-zlib"
fi

# --- 7-Zip's console program (7zz.exe), for the tests only: they make and unpack real archives
# with it, as the program runs the user's 7-Zip. Debian's source leaves out the RAR code.
if ! built 7zip; then
  sevenzip=$(fetch_source 7zip)
  step "build 7zip"
  rm -rf "$sevenzip/CPP/7zip/Bundles/Alone2/_o"
  make -C "$sevenzip/CPP/7zip/Bundles/Alone2" -f makefile.gcc -j "$jobs" IS_MINGW=1 DISABLE_RAR=1 \
    CC=$triple-gcc-posix CXX=$triple-g++-posix RC=$triple-windres >"$work/7zip.log" 2>&1 ||
    { tail -n 40 "$work/7zip.log"; exit 1; }
  install -D -m 755 "$sevenzip/CPP/7zip/Bundles/Alone2/_o/7zz.exe" "$prefix/bin/7zz.exe"
  touch "$work/built-7zip"
fi

step "done"
