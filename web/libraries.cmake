# The browser build's libraries: static, from the prefix scripts/web_prefix.sh builds (pass it as
# CMAKE_PREFIX_PATH). The names the native build links are mapped onto them here.
# Ahead of the Emscripten sysroot, whose own SDL2 files would pull in its downloading ports.
list(PREPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})

find_package(SDL2 REQUIRED CONFIG)
find_package(Freetype REQUIRED)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
find_package(nlohmann_json REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)

function(sky_web_alias name)
  if(TARGET ${name})
    return()
  endif()
  add_library(${name} INTERFACE IMPORTED)
  if(ARGN)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
  endif()
endfunction()
sky_web_alias(SDL2::SDL2 SDL2::SDL2-static)
sky_web_alias(SDL2_ttf::SDL2_ttf SDL2_ttf::SDL2_ttf-static)
sky_web_alias(SDL2_mixer::SDL2_mixer SDL2_mixer::SDL2_mixer-static)
# Screenshots are a desktop feature; the browser has no threads to link.
sky_web_alias(SDL2_image::SDL2_image)
sky_web_alias(Threads::Threads)

# libc++ here keeps coroutines in std::experimental: web/compat maps them into std.
# Exceptions are JavaScript-based (-fexceptions); this clang's native wasm exceptions crash on
# the coroutine files.
add_compile_options(-fcoroutines-ts -fexceptions -Wno-deprecated-experimental-coroutine)
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/compat)
add_link_options(-fexceptions)

# Sized for a phone's link: the download is most of a first start there. The game is optimised for
# size as one unit at link time (after the build type's flags, so this -O wins), and the linker's
# wasm-opt pass does the same; the libraries come from the prefix as they are.
add_compile_options(-Oz -flto)
add_link_options(-Oz -flto)
