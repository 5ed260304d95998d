# Which form of the extension a GNOME Shell loads, from what its
# `gnome-shell --version` says ("GNOME Shell 48.7"), or a package version of
# it ("43.9-0+deb12u2"): "modules" for 45 and later, which load extensions as
# ES modules, "legacy" before, and "" for a text that names no version.
# Run as a script (cmake -DVERSION_TEXT=... -P shell_form.cmake) it prints
# the form, for the tests' table.

function(tumblewick_shell_form version_text out)
  set(form "")
  if(version_text MATCHES "(^|[^0-9.])([0-9]+)(\\.[0-9a-z.~+-]*)?([ \t\r\n]|$)")
    if(CMAKE_MATCH_2 GREATER_EQUAL 45)
      set(form modules)
    elseif(CMAKE_MATCH_2 GREATER_EQUAL 3)
      set(form legacy)
    endif()
  endif()
  set(${out} "${form}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  tumblewick_shell_form("${VERSION_TEXT}" form)
  message("form: ${form}")
endif()
