# Writes a header naming the art and sound generators' version: a hash of their sources and of
# the compiler that built them. Finished pictures and sounds are cached on disk under this name,
# so a changed painter or recipe never reads an old entry.
#   -D LIST=file holding one source path a line  -D BUILD=compiler and flags  -D OUT=header
file(STRINGS "${LIST}" sources)
set(all "${BUILD}")
foreach(source IN LISTS sources)
  file(SHA256 "${source}" sum)
  string(APPEND all "${sum}")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING "${version}" 0 24 version)
set(text "#pragma once\n// Written by cmake/generator_version.cmake.\n#define SKY_GENERATOR_SOURCES_HASH \"${version}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
