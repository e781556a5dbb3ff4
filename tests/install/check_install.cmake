# cmake -DBUILD=<build dir> -DWORK=<scratch> -DSCRIPT=<script> -P check_install.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/elsewhere)
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}${err}")
endif()
foreach(f games/ridgeline share/ridgeline/content/catalogue.json share/applications/org.example.ridgeline.desktop
          share/icons/hicolor/512x512/apps/ridgeline.png share/man/man6/ridgeline.6.gz
          share/locale/de/LC_MESSAGES/ridgeline.mo)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "the install tree lacks ${f}")
  endif()
endforeach()
file(READ ${prefix}/share/applications/org.example.ridgeline.desktop desktop)
if(NOT desktop MATCHES "Exec=ridgeline" OR NOT desktop MATCHES "Icon=ridgeline")
  message(FATAL_ERROR "the desktop entry does not start the game with its icon:\n${desktop}")
endif()

execute_process(COMMAND ${prefix}/games/ridgeline --version RESULT_VARIABLE rc OUTPUT_VARIABLE version)
if(NOT rc EQUAL 0 OR NOT version MATCHES "^ridgeline [0-9]+\\.[0-9]+\\.[0-9]+ \\((git [0-9a-f]+|no git)")
  message(FATAL_ERROR "--version says: ${version}")
endif()

# No --content: the installed game must find its own, from a folder that is not the source tree.
execute_process(COMMAND ${prefix}/games/ridgeline --headless --script ${SCRIPT} --prefs ${WORK}/prefs.db
                WORKING_DIRECTORY ${WORK}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${rc}):\n${out}${err}")
endif()
if(NOT out MATCHES "${prefix}/share/ridgeline/content")
  message(FATAL_ERROR "the installed game did not read the installed content:\n${out}")
endif()
message(STATUS "installed: ${version}")
