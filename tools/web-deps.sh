#!/usr/bin/env bash
# Brings in the sources of the libraries the browser build links, from the Debian source
# packages of the machine's own apt sources, and builds them with Emscripten into
# build/web-deps/prefix (static libraries, headers, pkg-config and CMake files under the names
# the native build looks for). Needs no network beyond the package archive; a second run only
# checks its stamp files.
#   tools/web-deps.sh [OUT]   (OUT defaults to build/web-deps)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
out="$(mkdir -p "${1:-$root/build/web-deps}" && cd "${1:-$root/build/web-deps}" && pwd)"
prefix="$out/prefix"
src="$out/src"
jobs="${JOBS:-$(nproc)}"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$prefix/lib/cmake" "$src"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# A private apt state whose source list is the machine's own, turned into source entries.
apt_dir="$out/apt"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
          -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State=$apt_dir/state" -o "Dir::Cache=$apt_dir/cache"
          -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
fetch_sources() {
  [ -f "$apt_dir/updated.stamp" ] && return 0
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
  : > "$apt_dir/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >> "$apt_dir/sources.list"
  fi
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
  done
  apt-get "${apt_opts[@]}" update -qq
  touch "$apt_dir/updated.stamp"
}

# Unpacks one source package into src/NAME (the package's own folder name is version-bound).
unpack() {
  local pkg="$1" dir="$src/$1"
  [ -d "$dir" ] && return 0
  fetch_sources
  local tmp="$src/.tmp-$pkg"
  rm -rf "$tmp" && mkdir -p "$tmp"
  (cd "$tmp" && apt-get "${apt_opts[@]}" source -qq --only-source "$pkg" >/dev/null)
  local unpacked
  unpacked="$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n1)"
  [ -n "$unpacked" ] || { echo "web-deps: no source for $pkg" >&2; exit 1; }
  mv "$unpacked" "$dir"
  rm -rf "$tmp"
}

# Configures, builds and installs one CMake project with Emscripten.
cmake_lib() {
  local name="$1" dir="$2"; shift 2
  [ -f "$out/$name.stamp" ] && return 0
  echo "web-deps: building $name"
  emcmake cmake -S "$dir" -B "$out/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0077=NEW "$@" >"$out/build-$name.log" 2>&1 ||
    { tail -30 "$out/build-$name.log" >&2; exit 1; }
  cmake --build "$out/build-$name" -j "$jobs" >>"$out/build-$name.log" 2>&1 &&
    cmake --install "$out/build-$name" >>"$out/build-$name.log" 2>&1 ||
    { tail -30 "$out/build-$name.log" >&2; exit 1; }
  touch "$out/$name.stamp"
}

for p in zlib libpng1.6 libogg libvorbis libsdl2 bullet recastnavigation pugixml imgui; do
  unpack "$p"
done

# zlib's own CMake file wants its Windows resource even for a static build: the sources directly.
if [ ! -f "$out/zlib.stamp" ]; then
  echo "web-deps: building zlib"
  b="$out/build-zlib" && mkdir -p "$b"
  [ -f "$src/zlib/zconf.h" ] || cp "$src/zlib/zconf.h.included" "$src/zlib/zconf.h"
  objs=()
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
           inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$src/zlib/$f.c" -o "$b/$f.o"
    objs+=("$b/$f.o")
  done
  emar rcs "$prefix/lib/libz.a" "${objs[@]}"
  cp "$src/zlib/zlib.h" "$src/zlib/zconf.h" "$prefix/include/"
  printf 'prefix=%s\nName: zlib\nDescription: zlib\nVersion: 1.2.13\nLibs: -L${prefix}/lib -lz\nCflags: -I${prefix}/include\n' \
    "$prefix" > "$prefix/lib/pkgconfig/zlib.pc"
  touch "$out/zlib.stamp"
fi
cmake_lib libpng "$src/libpng1.6" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT="$prefix" -DM_LIBRARY=
# Ogg and Vorbis: their CMake files run size checks a cross build cannot; the sources directly.
# c_lib NAME DIR FLAGS -- FILES...: compiles FILES (relative to DIR) into prefix/lib/libNAME.a.
c_lib() {
  local name="$1" dir="$2"; shift 2
  local flags=()
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  local b="$out/build-$name" objs=()
  mkdir -p "$b"
  for f in "$@"; do
    emcc -O2 "${flags[@]}" -c "$dir/$f" -o "$b/$(basename "$f" .c).o"
    objs+=("$b/$(basename "$f" .c).o")
  done
  emar rcs "$prefix/lib/lib$name.a" "${objs[@]}"
}
if [ ! -f "$out/ogg.stamp" ]; then
  echo "web-deps: building ogg and vorbis"
  mkdir -p "$prefix/include/ogg" "$prefix/include/vorbis"
  cat > "$prefix/include/ogg/config_types.h" <<'H'
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
H
  cp "$src/libogg/include/ogg/ogg.h" "$src/libogg/include/ogg/os_types.h" "$prefix/include/ogg/"
  cp "$src/libvorbis/include/vorbis/"*.h "$prefix/include/vorbis/"
  c_lib ogg "$src/libogg/src" -I"$prefix/include" -- bitwise.c framing.c
  c_lib vorbis "$src/libvorbis/lib" -I"$prefix/include" -I"$src/libvorbis/lib" -- \
    analysis.c bitrate.c block.c codebook.c envelope.c floor0.c floor1.c info.c lookup.c lpc.c \
    lsp.c mapping0.c mdct.c psy.c registry.c res0.c sharedbook.c smallft.c synthesis.c \
    vorbisenc.c window.c
  c_lib vorbisfile "$src/libvorbis/lib" -I"$prefix/include" -I"$src/libvorbis/lib" -- vorbisfile.c
  for pc in "ogg::-logg" "vorbis:ogg:-lvorbis" "vorbisfile:vorbis ogg:-lvorbisfile"; do
    IFS=: read -r n req lib <<<"$pc"
    printf 'prefix=%s\nName: %s\nDescription: %s\nVersion: 1\nRequires: %s\nLibs: -L${prefix}/lib %s\nCflags: -I${prefix}/include\n' \
      "$prefix" "$n" "$n" "$req" "$lib" > "$prefix/lib/pkgconfig/$n.pc"
  done
  touch "$out/ogg.stamp"
fi
cmake_lib sdl2 "$src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
  -DSDL_PTHREADS=OFF
cmake_lib bullet "$src/bullet" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
  -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF \
  -DBUILD_BULLET3=OFF
cmake_lib recast "$src/recastnavigation" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
  -DRECASTNAVIGATION_EXAMPLES=OFF
cmake_lib pugixml "$src/pugixml" -DPUGIXML_BUILD_TESTS=OFF

# The immediate-mode UI has no build of its own: its sources and the GL ES 3 back end.
if [ ! -f "$out/imgui.stamp" ]; then
  echo "web-deps: building imgui"
  b="$out/build-imgui" && mkdir -p "$b" "$prefix/include/imgui/backends"
  objs=()
  for f in imgui imgui_draw imgui_tables imgui_widgets backends/imgui_impl_opengl3; do
    em++ -O2 -std=c++17 -I"$src/imgui" -c "$src/imgui/$f.cpp" -o "$b/$(basename "$f").o"
    objs+=("$b/$(basename "$f").o")
  done
  emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
  cp "$src/imgui"/*.h "$prefix/include/imgui/"
  cp "$src/imgui"/backends/imgui_impl_opengl3*.h "$prefix/include/imgui/backends/"
  cat > "$prefix/lib/pkgconfig/imgui.pc" <<PC
prefix=$prefix
Name: imgui
Description: immediate-mode UI (browser build)
Version: 1
Libs: -L\${prefix}/lib -limgui
Cflags: -I\${prefix}/include/imgui
PC
  touch "$out/imgui.stamp"
fi

# Header-only libraries come from their Debian -dev packages as installed.
for h in nlohmann glm stb tweeny; do
  [ -e "$prefix/include/$h" ] || ln -s "/usr/include/$h" "$prefix/include/$h"
done
for f in tweeny.h tiny_gltf.h; do
  [ -e "/usr/include/$f" ] && [ ! -e "$prefix/include/$f" ] && ln -s "/usr/include/$f" "$prefix/include/$f"
done
mkdir -p "$prefix/lib/cmake/glm" "$prefix/lib/cmake/nlohmann_json"
cat > "$prefix/lib/cmake/glm/glmConfig.cmake" <<CM
if(NOT TARGET glm::glm)
  add_library(glm::glm INTERFACE IMPORTED)
  set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
endif()
CM
cat > "$prefix/lib/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" <<CM
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                        INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
endif()
CM
cat > "$prefix/lib/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake" <<'CM'
set(PACKAGE_VERSION 3.11)
set(PACKAGE_VERSION_COMPATIBLE TRUE)
if(PACKAGE_FIND_VERSION_MAJOR STREQUAL "3")
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
else()
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
endif()
CM
echo "web-deps: ready in $prefix"
