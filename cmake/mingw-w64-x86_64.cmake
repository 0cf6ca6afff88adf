# Cross-compiles for 64-bit Windows with MinGW-w64 on Debian. The POSIX
# thread model: GoogleTest needs std::thread and std::mutex, which the
# win32 model lacks. Everything is linked statically, so the .exe files run
# without any MinGW DLL beside them. ctest runs the tests under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

find_program(WINE_PROGRAM NAMES wine64 wine)
if(WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_PROGRAM})
endif()

# Libraries and headers come from the MinGW sysroot and the prefixes in
# CMAKE_PREFIX_PATH; programs (wine, git) from the build machine. A package
# of the build machine is found only where its _DIR names it (nlohmann-json,
# header-only), so Linux builds of GoogleTest or Google Benchmark stay out.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
