# The platform seam: for each facility, <facility>_win.cpp or <facility>_unix.cpp (and its header
# of the same name, where there is one) joins the target. Windows' headers come without min/max
# macros and the rarely used APIs.
function(brenvo_platform_sources target)
    if(WIN32)
        set(system win)
        target_compile_definitions(${target} PRIVATE NOMINMAX WIN32_LEAN_AND_MEAN)
    else()
        set(system unix)
    endif()
    foreach(facility IN LISTS ARGN)
        target_sources(${target} PRIVATE ${facility}_${system}.cpp)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${facility}_${system}.h)
            target_sources(${target} PRIVATE ${facility}_${system}.h)
        endif()
    endforeach()
endfunction()
