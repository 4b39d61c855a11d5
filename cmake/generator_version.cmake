# Writes a header naming the art and sound generators' version: a hash of their sources and of
# the compiler and flags that built them. Finished pictures and sounds are cached on disk under
# this name, so a changed painter or recipe never reads an old entry.
#   -D LIST=file holding one source path a line  -D BUILD=compiler and flags  -D OUT=header
file(STRINGS "${LIST}" sources)
# Flags that only rename paths in debug data and __FILE__ (dpkg adds -ffile-prefix-map=<build
# folder>=.) change no picture and no sound: left out, so builds from two folders agree.
separate_arguments(build UNIX_COMMAND "${BUILD}")
list(FILTER build EXCLUDE REGEX "^-f(file|debug|macro|profile)-prefix-map=")
list(JOIN build " " all)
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
