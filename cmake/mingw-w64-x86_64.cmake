# Cross-build for 64-bit Windows on Debian's MinGW-w64: its headers, winpthreads and the posix
# libstdc++ of g++-mingw-w64-x86-64-posix. The compiler is Debian's clang (with lld) where it is
# installed: GCC 12's MinGW target has no native thread-local storage and calls a look-up function
# for every access of a search thread's state (the one-thread search ran at 0.61 of the speed).
# -DBRENVIK_MINGW_CLANG=OFF, or no clang, builds with x86_64-w64-mingw32-g++-posix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRENVIK_MINGW_PREFIX x86_64-w64-mingw32)
find_program(BRENVIK_MINGW_CXX NAMES ${BRENVIK_MINGW_PREFIX}-g++-posix ${BRENVIK_MINGW_PREFIX}-g++)
find_program(BRENVIK_MINGW_CC NAMES ${BRENVIK_MINGW_PREFIX}-gcc-posix ${BRENVIK_MINGW_PREFIX}-gcc)
find_program(BRENVIK_MINGW_RC NAMES ${BRENVIK_MINGW_PREFIX}-windres)
find_program(BRENVIK_CLANG_CXX NAMES clang++)
find_program(BRENVIK_CLANG_CC NAMES clang)
find_program(BRENVIK_LLD NAMES ld.lld)
# GCC's own files for the target: libstdc++'s headers and libraries, libgcc.
file(GLOB BRENVIK_MINGW_GCC_DIRS /usr/lib/gcc/${BRENVIK_MINGW_PREFIX}/*-posix)
list(SORT BRENVIK_MINGW_GCC_DIRS)
list(REVERSE BRENVIK_MINGW_GCC_DIRS)
list(GET BRENVIK_MINGW_GCC_DIRS 0 BRENVIK_MINGW_GCC_DIR)

set(clang_usable OFF)
if(BRENVIK_CLANG_CXX AND BRENVIK_CLANG_CC AND BRENVIK_LLD AND EXISTS "${BRENVIK_MINGW_GCC_DIR}/include/c++")
  set(clang_usable ON)
endif()
option(BRENVIK_MINGW_CLANG "Cross-build with clang (native thread-local storage), not MinGW GCC" ${clang_usable})

if(BRENVIK_MINGW_CLANG)
  set(CMAKE_C_COMPILER ${BRENVIK_CLANG_CC})
  set(CMAKE_CXX_COMPILER ${BRENVIK_CLANG_CXX})
  set(CMAKE_C_COMPILER_TARGET ${BRENVIK_MINGW_PREFIX})
  set(CMAKE_CXX_COMPILER_TARGET ${BRENVIK_MINGW_PREFIX})
  set(gcc_cxx ${BRENVIK_MINGW_GCC_DIR}/include/c++)
  # clang 14 does not find the versioned "12-posix" folder by itself (nor must it take the host's
  # headers); the flags also reach the link line, where -nostdinc++ means nothing.
  set(CMAKE_CXX_FLAGS_INIT "-nostdinc++ -isystem ${gcc_cxx} -isystem ${gcc_cxx}/${BRENVIK_MINGW_PREFIX}")
  string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${gcc_cxx}/backward -Wno-unused-command-line-argument")
  # The posix libstdc++ stands on winpthreads; lld finds symbols whatever the archive order.
  foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -L${BRENVIK_MINGW_GCC_DIR} -lpthread")
  endforeach()
else()
  set(CMAKE_C_COMPILER ${BRENVIK_MINGW_CC})
  set(CMAKE_CXX_COMPILER ${BRENVIK_MINGW_CXX})
endif()
if(BRENVIK_MINGW_RC)
  set(CMAKE_RC_COMPILER ${BRENVIK_MINGW_RC})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${BRENVIK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
