# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarvenold developers
#
# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 and runs the programs with Wine.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DTARVENOLD_QT_PREFIX=<Qt for MinGW, as scripts/windows prints it>
#
# Qt's DLLs are built against the shared C++ runtime (libstdc++-6.dll, libgcc_s_seh-1.dll,
# libwinpthread-1.dll), so the program uses it too: one runtime for Qt and the program, and
# exceptions and allocations may cross DLL boundaries. scripts/windows puts those DLLs and
# zlib1.dll into Qt's bin/, beside Qt's own, so one folder holds every DLL a program needs.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TARVENOLD_MINGW_TARGET x86_64-w64-mingw32)

# The POSIX-threads compilers by their own names: the unsuffixed ones may be the
# win32-threads variant, depending on the system's alternatives.
set(CMAKE_C_COMPILER ${TARVENOLD_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVENOLD_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVENOLD_MINGW_TARGET}-windres)

set(TARVENOLD_QT_PREFIX "" CACHE PATH "Qt for MinGW, as built by scripts/windows")
# try_compile projects read this file again; they need the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVENOLD_QT_PREFIX)

# Libraries, headers and CMake packages only from the MinGW sysroot (zlib lives there) and
# Qt for MinGW; programs (moc, uic, rcc are Linux programs in Qt's bin/) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TARVENOLD_MINGW_TARGET} ${TARVENOLD_QT_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and add_custom_command run Windows programs through Wine (see wine-run beside this
# file). WINEPATH adds Qt's bin/ to the DLL search path; Qt finds its plugins beside its DLLs
# (../plugins) by itself.
find_program(TARVENOLD_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TARVENOLD_WINE64 AND TARVENOLD_QT_PREFIX)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env "WINEPATH=Z:${TARVENOLD_QT_PREFIX}/bin" ${CMAKE_CURRENT_LIST_DIR}/wine-run ${TARVENOLD_WINE64})
endif()
