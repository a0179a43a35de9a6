# The resources of obzornik.exe, compiled with windres: the manifest (themed controls,
# per-monitor DPI, long paths), the icon (made from packaging/obzornik.svg) and the version
# information Explorer shows in the file's properties.
function(obz_windows_resources target)
  enable_language(RC)
  set(here ${PROJECT_SOURCE_DIR}/frontend/win32/resources)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/resources)
  file(MAKE_DIRECTORY ${out})
  find_program(OBZ_RSVG_CONVERT rsvg-convert REQUIRED)
  find_program(OBZ_ICOTOOL icotool REQUIRED)
  set(svg ${PROJECT_SOURCE_DIR}/packaging/obzornik.svg)
  set(pngs)
  set(commands)
  foreach(size 16 20 24 32 40 48 64)
    list(APPEND pngs ${out}/icon${size}.png)
    list(APPEND commands COMMAND ${OBZ_RSVG_CONVERT} -w ${size} -h ${size} -o ${out}/icon${size}.png ${svg})
  endforeach()
  # The large picture is kept as PNG inside the icon, as Windows stores it.
  list(APPEND commands COMMAND ${OBZ_RSVG_CONVERT} -w 256 -h 256 -o ${out}/icon256.png ${svg})
  set(OBZ_ICON ${out}/obzornik.ico)
  add_custom_command(OUTPUT ${OBZ_ICON}
    ${commands}
    COMMAND ${OBZ_ICOTOOL} -c -o ${OBZ_ICON} ${pngs} -r ${out}/icon256.png
    DEPENDS ${svg}
    COMMENT "Making the icon of obzornik.exe")
  set(OBZ_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
  set(OBZ_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
  set(OBZ_MANIFEST ${out}/obzornik.manifest)
  configure_file(${here}/obzornik.manifest ${OBZ_MANIFEST} @ONLY)
  configure_file(${here}/obzornik.rc.in ${out}/obzornik.rc @ONLY)
  set_source_files_properties(${out}/obzornik.rc PROPERTIES
    OBJECT_DEPENDS "${OBZ_ICON};${OBZ_MANIFEST}")
  target_sources(${target} PRIVATE ${out}/obzornik.rc ${OBZ_ICON})
endfunction()
