# Link settings of the browser build: skyblade.js + skyblade.wasm + skyblade.data (the game data
# but the stages, and its fonts, preloaded before main). scripts/web.sh adds the shell page and the app files.
set(SKY_WEB_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Folder of DejaVuSans(-Bold).ttf")
set(SKY_WEB_FONT_FILES "" CACHE STRING "Font files to package (default: the DejaVu pair)")
if(NOT SKY_WEB_FONT_FILES)
  set(SKY_WEB_FONT_FILES ${SKY_WEB_FONT_DIR}/DejaVuSans.ttf ${SKY_WEB_FONT_DIR}/DejaVuSans-Bold.ttf)
endif()

# SHELL: keeps CMake from folding the repeated --preload-file flags into one. The stages are not
# in it: the page fetches them after the menu's first frame (scripts/web.sh packs them).
set(sky_web_preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--exclude-file '*.tmj'")
foreach(font ${SKY_WEB_FONT_FILES})
  get_filename_component(name ${font} NAME)
  # The renderer looks for the fonts where Debian installs them.
  list(APPEND sky_web_preload
    "SHELL:--preload-file ${font}@/usr/share/fonts/truetype/dejavu/${name}")
endforeach()

# Library code the game never runs, left out of the download (see each file).
target_sources(skyblade PRIVATE ${CMAKE_CURRENT_LIST_DIR}/no_iconv.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/freetype_modules.cpp)
target_link_libraries(skyblade PRIVATE Freetype::Freetype)
target_link_options(skyblade PRIVATE
  ${sky_web_preload}
  -lidbfs.js
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sEXIT_RUNTIME=0
  -sMALLOC=emmalloc
  --js-library ${CMAKE_CURRENT_LIST_DIR}/sdl_helpers.js
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=skyblade_sdl_helpers
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','UTF8ToString','addRunDependency','removeRunDependency']"
  "-sEXPORTED_FUNCTIONS=['_main','_skyblade_dump_state','_skyblade_frame_stats','_free']")
# Relink when the packaged data changes.
file(GLOB_RECURSE sky_web_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET skyblade APPEND PROPERTY LINK_DEPENDS ${sky_web_assets} ${SKY_WEB_FONT_FILES}
  ${CMAKE_CURRENT_LIST_DIR}/sdl_helpers.js)

# The same game run by Node.js on the real file system, headless: a replay recorded or checked
# with the browser's compiler and libc without a browser (scripts/web.sh node).
add_executable(skyblade_node EXCLUDE_FROM_ALL src/app/main.cpp ${CMAKE_CURRENT_LIST_DIR}/no_iconv.cpp
                                              ${CMAKE_CURRENT_LIST_DIR}/freetype_modules.cpp)
target_link_libraries(skyblade_node PRIVATE sky_game Freetype::Freetype)
target_link_options(skyblade_node PRIVATE
  -sENVIRONMENT=node
  -sNODERAWFS=1
  # Node.js 18 and later has fetch, which this Emscripten would take for the wasm file: read it.
  -sWASM_ASYNC_COMPILATION=0
  --pre-js ${CMAKE_CURRENT_LIST_DIR}/node_pre.js
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sEXIT_RUNTIME=1
  -sMALLOC=emmalloc
  --js-library ${CMAKE_CURRENT_LIST_DIR}/sdl_helpers.js
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=skyblade_sdl_helpers)
set_property(TARGET skyblade_node APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sdl_helpers.js
  ${CMAKE_CURRENT_LIST_DIR}/node_pre.js)
