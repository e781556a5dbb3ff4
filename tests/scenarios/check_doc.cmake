# Fails when docs/console.md is not what `ridgeline --list-commands-markdown` writes.
#   cmake -DBIN=ridgeline -DDOC=docs/console.md -P check_doc.cmake
execute_process(COMMAND "${BIN}" --list-commands-markdown RESULT_VARIABLE rc OUTPUT_VARIABLE fresh)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ridgeline --list-commands-markdown failed with status ${rc}")
endif()
if(NOT EXISTS "${DOC}")
  message(FATAL_ERROR "${DOC} is missing: run ridgeline --list-commands-markdown > docs/console.md")
endif()
file(READ "${DOC}" committed)
if(NOT fresh STREQUAL committed)
  message(FATAL_ERROR "${DOC} is out of date: run ridgeline --list-commands-markdown > docs/console.md")
endif()
