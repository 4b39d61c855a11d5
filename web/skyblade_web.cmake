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
