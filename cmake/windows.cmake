# The program's resources (packaging/windows/brenvo.rc.in) go through windres.
enable_language(RC)
# Who makes the program and what it is, as its version resource and the installer tell it; the
# copyright as packaging/copyright has it.
set(BRENVO_VENDOR "The Brenvo developers")
set(BRENVO_SUMMARY "Configuration tool for the Brenvo injector pulse modifier")
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/copyright BRENVO_COPYRIGHT REGEX "^Copyright: ")
list(GET BRENVO_COPYRIGHT 0 BRENVO_COPYRIGHT)
string(REGEX REPLACE "^Copyright: " "" BRENVO_COPYRIGHT "${BRENVO_COPYRIGHT}")
# The program's icon, made with it (packaging/windows/resources.cmake); the installer's too.
set(BRENVO_ICON ${CMAKE_BINARY_DIR}/brenvo.ico)

# What the Windows build needs at run time. The programs link the compiler's runtime as DLLs rather
# than statically: Qt's DLLs need libstdc++-6.dll anyway, and one copy of the C++ runtime in a
# process keeps exceptions and allocations on one side.
set(BRENVO_RUNTIME_DLLS "")
if(MINGW)
    get_filename_component(compiler_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
    foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
            OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        # A MinGW that keeps these only beside its programs (Qt's own) gives back the bare name.
        if(NOT IS_ABSOLUTE "${path}")
            set(path ${compiler_dir}/${dll})
        endif()
        file(REAL_PATH ${path} path)
        list(APPEND BRENVO_RUNTIME_DLLS ${path})
    endforeach()
endif()
set(BRENVO_QT_BIN_DIR ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})

# The suites run under wine (cmake/wine-run) in a prefix of this build, and find Qt's and the
# runtime's DLLs through WINEPATH; Qt finds its plugins beside its own DLLs.
set(dll_dirs ${BRENVO_QT_BIN_DIR})
foreach(dll ${BRENVO_RUNTIME_DLLS})
    get_filename_component(dir ${dll} DIRECTORY)
    list(APPEND dll_dirs ${dir})
endforeach()
list(REMOVE_DUPLICATES dll_dirs)
list(TRANSFORM dll_dirs PREPEND "Z:")
string(JOIN "\\;" winepath ${dll_dirs})
set(BRENVO_TEST_ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wine" "WINEPATH=${winepath}")
# The same for the programs run outside CTest (tests/package/check-windows-idle).
list(JOIN dll_dirs ";" winepath_plain)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/winepath CONTENT "${winepath_plain}\n")
