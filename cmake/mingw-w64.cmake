# Cross-builds for 64-bit Windows with Debian's mingw-w64 (POSIX threads, which std::thread needs)
# and runs the results under wine. Used for the project and for building Qt itself.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRENVO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRENVO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRENVO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${BRENVO_MINGW}-windres)

# Libraries and packages only from the mingw tree and the Windows Qt (given as CMAKE_PREFIX_PATH);
# programs such as Qt's moc from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${BRENVO_MINGW} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A cross-built Qt takes its tools (moc, rcc, uic) from Debian's Qt of the same version.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake CACHE PATH "")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
