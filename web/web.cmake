# The browser build (the `web` preset on Emscripten's toolchain): the libraries that
# tools/web-deps.sh built, the compatibility headers and the page that the game is linked into.
set(PETSHOP_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Libraries built for the browser by tools/web-deps.sh")
if(NOT EXISTS "${PETSHOP_WEB_DEPS}/lib/pkgconfig/sdl2.pc")
  message(FATAL_ERROR "no browser libraries in ${PETSHOP_WEB_DEPS}: run tools/web-deps.sh")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${PETSHOP_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
list(PREPEND CMAKE_FIND_ROOT_PATH "${PETSHOP_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${PETSHOP_WEB_DEPS}")
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/compat" "${PETSHOP_WEB_DEPS}/include")
add_compile_options(-fexceptions)
# EM_ASM's arguments are $0, $1...: after the warning set's -Wpedantic.
target_compile_options(petshop_warnings INTERFACE -Wno-dollar-in-identifier-extension)
add_link_options(-fexceptions)

set(PETSHOP_WEB_FONTS "/usr/share/fonts/truetype/dejavu")

# The game as a page: petshop.html (+ .js, .wasm, .data with the assets folder).
function(petshop_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  target_link_libraries(${target} PRIVATE "${PETSHOP_WEB_DEPS}/lib/libz.a")  # under libpng
  set(web "${CMAKE_SOURCE_DIR}/web")
  target_link_options(${target} PRIVATE
    -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFETCH=1 -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=128MB -sTOTAL_STACK=1MB -sMINIFY_HTML=0 -sEXIT_RUNTIME=1
    -sENVIRONMENT=web,node -sEXPORTED_RUNTIME_METHODS=callMain,FS
    -lidbfs.js -lnodefs.js -lopenal -lhtml5
    "--shell-file=${web}/shell.html" "--pre-js=${web}/pre.js"
    "--preload-file=${PETSHOP_ASSET_DIR}@${PETSHOP_ASSET_DIR}"
    # The house fonts, where the text code looks for them (fonts-dejavu-core).
    "--preload-file=${PETSHOP_WEB_FONTS}/DejaVuSans.ttf@${PETSHOP_WEB_FONTS}/DejaVuSans.ttf"
    "--preload-file=${PETSHOP_WEB_FONTS}/DejaVuSans-Bold.ttf@${PETSHOP_WEB_FONTS}/DejaVuSans-Bold.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${web}/shell.html" "${web}/pre.js")
endfunction()
