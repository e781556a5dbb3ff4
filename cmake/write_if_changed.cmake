# SPDX-License-Identifier: MIT
# rl_write_if_changed(FILE TEXT): writes TEXT to FILE only when it differs, so a generated source that
# did not change rebuilds nothing.
function(rl_write_if_changed file text)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()
