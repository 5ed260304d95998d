# Writes the include file that help2man reads: the manual page's SYNOPSIS,
# one line per command, drawn from the usage lines of the program's own
# --help, after packaging/tumblewick.h2m. help2man would set the command words
# in italics, as if they were arguments.
# The DESCRIPTION opens with what the program does, from packaging/about.txt.
#   cmake -DPROGRAM=... -DSECTIONS=tumblewick.h2m -DABOUT=about.roff -DOUTPUT=... -P man_include.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          ${PROGRAM} --help
  OUTPUT_VARIABLE help
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${status})")
endif()

# Square brackets would hold list elements together in CMake: spell them out.
string(REPLACE "[" "<open>" help "${help}")
string(REPLACE "]" "<close>" help "${help}")
string(REPLACE ";" "<semicolon>" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(synopsis "[SYNOPSIS]\n")
set(first TRUE)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^(Usage: |  or:  )tumblewick( (.*))?$")
    continue()
  endif()
  set(words "${CMAKE_MATCH_3}")
  set(roff "\\fBtumblewick\\fR")
  string(REPLACE " " ";" words "${words}")
  foreach(word IN LISTS words)
    if(word STREQUAL "|")
      string(APPEND roff " |")
    elseif(word MATCHES "^<open>([A-Z]+)<close>(.*)$")
      string(APPEND roff " [\\fI${CMAKE_MATCH_1}\\fR]${CMAKE_MATCH_2}")
    elseif(word MATCHES "^[A-Z]+$")
      string(APPEND roff " \\fI${word}\\fR")
    else()
      string(REPLACE "-" "\\-" word "${word}")
      string(APPEND roff " \\fB${word}\\fR")
    endif()
  endforeach()
  if(NOT first)
    string(APPEND synopsis ".br\n")
  endif()
  set(first FALSE)
  string(APPEND synopsis "${roff}\n")
endforeach()
if(first)
  message(FATAL_ERROR "${PROGRAM} --help printed no usage lines")
endif()

file(READ ${SECTIONS} sections)
file(READ ${ABOUT} about)
string(REPLACE "@TUMBLEWICK_ABOUT@\n" "${about}" sections "${sections}")
# The SYNOPSIS goes last: help2man ignores what the include file holds before
# its first section, as tumblewick.h2m's opening note.
file(WRITE ${OUTPUT} "${sections}\n${synopsis}")
