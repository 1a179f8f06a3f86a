# moc without the compiler's own include folders (the standard library): see
# moc-without-system-headers.sh.in. AUTOMOC passes moc every include folder of a
# target, the compiler's implicit ones among them; the script drops those and
# runs Qt's moc with the rest. What moc writes is the same (checked on every
# header of the build when this was made); moc takes about a third of its time.

# Every target below dir that runs moc uses the script.
function(fennaro_moc_script_for_targets_below dir script)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      set_target_properties(${t} PROPERTIES AUTOMOC_EXECUTABLE ${script})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    fennaro_moc_script_for_targets_below(${sub} ${script})
  endforeach()
endfunction()

function(fennaro_moc_without_system_headers)
  if(NOT TARGET Qt6::moc OR NOT CMAKE_HOST_UNIX)
    return()
  endif()
  get_target_property(FENNARO_REAL_MOC Qt6::moc LOCATION)
  set(patterns "")
  foreach(d ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    # Each a literal word of the script's case pattern (single-quoted: nothing in it expands).
    string(REPLACE "'" "" d "${d}")
    list(APPEND patterns "'-I${d}'")
  endforeach()
  if(NOT FENNARO_REAL_MOC OR NOT patterns)
    return()
  endif()
  list(JOIN patterns "|" FENNARO_MOC_DROPPED_PATTERNS)
  set(script ${CMAKE_BINARY_DIR}/moc-without-system-headers.sh)
  configure_file(${FENNARO_CMAKE_DIR}/moc-without-system-headers.sh.in ${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  fennaro_moc_script_for_targets_below(${CMAKE_SOURCE_DIR} ${script})
endfunction()
