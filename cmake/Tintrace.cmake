# Shared build settings and the helpers every folder uses.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(GL REQUIRED IMPORTED_TARGET gl glu)
pkg_check_modules(GLUT REQUIRED IMPORTED_TARGET glut)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(DEVIL REQUIRED IMPORTED_TARGET IL ILU ILUT)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

# Where the runtime data tree is assembled; the executables live in it.
set(TT_RUNTIME_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${TT_RUNTIME_DIR})

# Settings every target of ours shares: include root, warnings, sanitizers.
add_library(tt_common INTERFACE)
target_include_directories(tt_common INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_options(tt_common INTERFACE -Wall -Wextra)
if(TINTRACE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TINTRACE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
endif()

# Every system package, for the test and benchmark programs, which reach
# into any layer (the folder libraries link only their own).
add_library(tt_system_libs INTERFACE)
target_link_libraries(tt_system_libs INTERFACE
  PkgConfig::SDL2 PkgConfig::X11 PkgConfig::GLEW PkgConfig::GL PkgConfig::GLUT PkgConfig::PNG PkgConfig::ZLIB
  PkgConfig::DEVIL PkgConfig::OPENAL PkgConfig::SNDFILE PkgConfig::FREETYPE PkgConfig::FONTCONFIG
  Threads::Threads)

# The game's folder libraries, lowest layer first; the programs that take
# the whole game (the game, its tests and benchmarks) link every one.
set(TT_GAME_LIBS "" CACHE INTERNAL "")

# tintrace_library(<name> [DIRS dir...] USES lib...): a static library of
# every .cpp in the calling folder (and the listed subfolders), linking only
# the libraries and system packages it uses.
function(tintrace_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;USES" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(d ${ARG_DIRS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC tt_common ${ARG_USES})
  set(TT_GAME_LIBS ${TT_GAME_LIBS} ${name} CACHE INTERNAL "")
endfunction()

# Links a test or benchmark program against the whole game, wired in by the
# composition root, and every system package (such programs reach into any
# layer and call GL, SDL or OpenAL themselves).
function(tintrace_link_game target)
  target_link_libraries(${target} PRIVATE tt_program_wiring tt_system_libs)
endfunction()
