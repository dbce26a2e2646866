# mt_write_if_changed(<file> <text>): writes text to file only when it differs from what the
# file holds, so a generated source that did not change rebuilds nothing.
function(mt_write_if_changed file text)
  set(old "")
  if(EXISTS "${file}")
    file(READ "${file}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${file}" "${text}")
  endif()
endfunction()
