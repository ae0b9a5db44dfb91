# The program's Windows resources, compiled into brenvo.exe by the resource compiler (windres):
# its icon in every size Windows asks for (16 to 256 pixels), made from the project's SVG at build
# time with rsvg-convert (librsvg2-bin) and icotool (icoutils), its version and its manifest.
find_program(BRENVO_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(BRENVO_ICOTOOL icotool REQUIRED)
set(svg ${PROJECT_SOURCE_DIR}/packaging/icons/${BRENVO_APP_ID}.svg)
set(pngs)
foreach(size 16 24 32 48 64 128 256)
    add_custom_command(OUTPUT icon-${size}.png
        COMMAND ${BRENVO_RSVG_CONVERT} -w ${size} -h ${size} -o icon-${size}.png ${svg}
        DEPENDS ${svg})
    list(APPEND pngs icon-${size}.png)
endforeach()
# The largest is kept as PNG, as Windows' own icons are: a 256-pixel bitmap would be 256 KB.
list(REMOVE_ITEM pngs icon-256.png)
add_custom_command(OUTPUT ${BRENVO_ICON}
    COMMAND ${BRENVO_ICOTOOL} -c -o ${BRENVO_ICON} ${pngs} --raw=icon-256.png
    DEPENDS ${pngs} icon-256.png)

set(BRENVO_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/brenvo.manifest)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/brenvo.manifest.in ${BRENVO_MANIFEST}
    @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/brenvo.rc.in brenvo.rc @ONLY)
target_sources(brenvo PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/brenvo.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/brenvo.rc PROPERTIES
    OBJECT_DEPENDS "${BRENVO_ICON};${BRENVO_MANIFEST}")
