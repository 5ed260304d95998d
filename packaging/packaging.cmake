# What an installed Tumblewick brings beside the program: the desktop entry,
# the icons in the theme's sizes (drawn from one SVG), the manual page (made by
# help2man from the program's own --help and --version), the AppStream entry,
# the bash completion, the licence and the changelog; and the Debian package.
# Included from the top-level CMakeLists.txt after the program target.

set(TUMBLEWICK_APP_ID io.github.tumblewick.Tumblewick)
target_compile_definitions(tumblewick PRIVATE TUMBLEWICK_APP_ID="${TUMBLEWICK_APP_ID}")
set(TUMBLEWICK_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${generated})

# The package's maintainer. Debian's own tools take the packager from
# DEBFULLNAME and DEBEMAIL; without them (or with an address on no domain),
# the project's address.
set(maintainer_form "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
set(default_maintainer "Tumblewick developers <tumblewick@users.noreply.github.com>")
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  if("$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>" MATCHES "${maintainer_form}")
    set(default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  endif()
endif()
set(TUMBLEWICK_MAINTAINER "${default_maintainer}" CACHE STRING
  "Maintainer of the Debian package, as \"Name <address>\"")
if(NOT TUMBLEWICK_MAINTAINER MATCHES "${maintainer_form}")
  message(FATAL_ERROR "TUMBLEWICK_MAINTAINER must read \"Name <user@host.domain>\", not "
    "\"${TUMBLEWICK_MAINTAINER}\"")
endif()

# The changelog is the release history. Its newest entry must name the version
# that project() sets, and its entries give the AppStream release list.
file(STRINGS ${packaging}/changelog changelog_lines)
set(changelog_versions "")
set(TUMBLEWICK_RELEASES "")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
# Text for an XML element.
function(xml_text out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^tumblewick \\(([^)]+)\\) ")
    set(entry_version ${CMAKE_MATCH_1})
    list(APPEND changelog_versions ${entry_version})
    set(entry_notes "")
    set(note "")
  elseif(DEFINED entry_version AND line MATCHES "^  \\* (.*)$")
    # A new item; the one before it is done.
    if(note)
      xml_text(note "${note}")
      string(APPEND entry_notes "          <li>${note}</li>\n")
    endif()
    set(note "${CMAKE_MATCH_1}")
  elseif(DEFINED entry_version AND note AND line MATCHES "^    +(.*)$")
    string(APPEND note " ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    list(FIND months ${CMAKE_MATCH_2} month)
    if(month LESS 0 OR NOT DEFINED entry_version)
      message(FATAL_ERROR "packaging/changelog: cannot read the entry trailer \"${line}\"")
    endif()
    math(EXPR month "${month} + 1")
    string(LENGTH "${day}" day_digits)
    if(day_digits EQUAL 1)
      set(day 0${day})
    endif()
    if(month LESS 10)
      set(month 0${month})
    endif()
    if(note)
      xml_text(note "${note}")
      string(APPEND entry_notes "          <li>${note}</li>\n")
    endif()
    string(APPEND TUMBLEWICK_RELEASES
      "    <release version=\"${entry_version}\" date=\"${year}-${month}-${day}\">\n")
    if(entry_notes)
      string(APPEND TUMBLEWICK_RELEASES
        "      <description>\n        <ul>\n${entry_notes}        </ul>\n      </description>\n")
    endif()
    string(APPEND TUMBLEWICK_RELEASES "    </release>\n")
    unset(entry_version)
    set(note "")
  endif()
endforeach()
list(GET changelog_versions 0 newest_version)
if(NOT newest_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog starts with version ${newest_version}, but project() "
    "says ${PROJECT_VERSION}: add a changelog entry for the new version")
endif()
string(STRIP "${TUMBLEWICK_RELEASES}" TUMBLEWICK_RELEASES)
string(PREPEND TUMBLEWICK_RELEASES "    ")

# What works on which desktop, one paragraph each in packaging/desktops.txt:
# the AppStream entry lists them, the package description too, so the two
# cannot disagree (scripts/check-desktops.sh holds the README to them).
file(READ ${packaging}/desktops.txt desktops_text)
string(STRIP "${desktops_text}" desktops_text)
string(REPLACE ";" "<semicolon>" desktops_text "${desktops_text}")
string(REGEX REPLACE "\n\n+" "<paragraph>" desktops_text "${desktops_text}")
string(REPLACE "<paragraph>" ";" desktop_paragraphs "${desktops_text}")
set(TUMBLEWICK_DESKTOPS_XML "")
set(TUMBLEWICK_DESKTOPS_DEB "")
foreach(paragraph IN LISTS desktop_paragraphs)
  string(REPLACE "<semicolon>" ";" paragraph "${paragraph}")
  string(REPLACE "\n" " " one_line "${paragraph}")
  xml_text(one_line "${one_line}")
  string(APPEND TUMBLEWICK_DESKTOPS_XML "      <li>${one_line}</li>\n")
  # Debian shows a line that starts with two spaces as it stands.
  string(REPLACE "\n" "\n   " deb_item "${paragraph}")
  string(APPEND TUMBLEWICK_DESKTOPS_DEB "\n - ${deb_item}")
endforeach()
string(STRIP "${TUMBLEWICK_DESKTOPS_XML}" TUMBLEWICK_DESKTOPS_XML)
string(SUBSTRING "${TUMBLEWICK_DESKTOPS_DEB}" 1 -1 TUMBLEWICK_DESKTOPS_DEB)

include(${packaging}/about.cmake)
# The same words as the package will carry them, for scripts/check-about.sh.
file(WRITE ${generated}/description.txt "${TUMBLEWICK_ABOUT_DEB}\n")
file(WRITE ${generated}/about.roff "${TUMBLEWICK_ABOUT_ROFF}")

# Build-time tools: help2man for the manual page, rsvg-convert for the icons.
find_program(HELP2MAN help2man)
find_program(RSVG_CONVERT rsvg-convert)
find_program(GZIP gzip)
if(NOT HELP2MAN OR NOT RSVG_CONVERT OR NOT GZIP)
  message(FATAL_ERROR "help2man, rsvg-convert and gzip are needed: apt-get install help2man "
    "librsvg2-bin gzip (scripts/deps.sh installs them)")
endif()

# The manual page: help2man runs the program built here, so the page always
# says what this build's --help says: its usage lines make the SYNOPSIS (set
# in roman and bold by man_include.cmake), its option lists the OPTIONS, both
# drawn from the command line's one table. The include file adds the window,
# the hotkeys, the script format, examples and the exit statuses. The program
# needs no display for --help and --version; the offscreen platform keeps it so.
set(man_page ${generated}/tumblewick.1)
set(man_include ${generated}/tumblewick.h2m)
add_custom_command(
  OUTPUT ${man_page}.gz
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:tumblewick> -DSECTIONS=${packaging}/tumblewick.h2m
          -DABOUT=${generated}/about.roff -DOUTPUT=${man_include} -P ${packaging}/man_include.cmake
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          ${HELP2MAN} --no-info --section=1
          "--name=record mouse and keyboard actions and play them back"
          --include=${man_include} --output=${man_page} $<TARGET_FILE:tumblewick>
  COMMAND ${GZIP} -9nf ${man_page}
  DEPENDS tumblewick ${packaging}/tumblewick.h2m ${packaging}/man_include.cmake
          ${generated}/about.roff
  COMMENT "Writing the manual page with help2man"
  VERBATIM)

# The icons in every theme size: the small ones from drawings of their own
# on their pixel grid (tumblewick-16.svg), the others from the one SVG.
set(icon_sizes 16 22 24 32 48 64 128 256)
set(icon_files "")
foreach(size IN LISTS icon_sizes)
  set(icon ${generated}/icons/${size}x${size}/${TUMBLEWICK_APP_ID}.png)
  set(drawing ${packaging}/tumblewick.svg)
  if(EXISTS ${packaging}/tumblewick-${size}.svg)
    set(drawing ${packaging}/tumblewick-${size}.svg)
  endif()
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${icon} ${drawing}
    DEPENDS ${drawing}
    VERBATIM)
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${packaging}/tumblewick.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${TUMBLEWICK_APP_ID}.svg)

# The changelog, compressed without a time stamp, as Debian keeps them.
set(changelog_gz ${generated}/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E copy ${packaging}/changelog ${generated}/changelog
  COMMAND ${GZIP} -9nf ${generated}/changelog
  DEPENDS ${packaging}/changelog
  VERBATIM)

add_custom_target(tumblewick_data ALL DEPENDS ${man_page}.gz ${icon_files} ${changelog_gz})

install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/tumblewick.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tumblewick)
install(FILES ${packaging}/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})

configure_file(${packaging}/${TUMBLEWICK_APP_ID}.metainfo.xml.in
  ${generated}/${TUMBLEWICK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${generated}/${TUMBLEWICK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The script files' own MIME type, which the desktop entry opens.
install(FILES ${packaging}/${TUMBLEWICK_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME ${TUMBLEWICK_APP_ID}.xml)

# The desktop entry names the installed program, so it is written at install
# time, when the prefix is known (cmake --install --prefix, or CPack's), into
# a folder of that prefix's own: installs to two prefixes may run at once.
install(CODE "
  set(TUMBLEWICK_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tumblewick\")
  string(SHA1 prefix_key \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(desktop_file \"${generated}/desktop/\${prefix_key}/${TUMBLEWICK_APP_ID}.desktop\")
  configure_file(\"${packaging}/${TUMBLEWICK_APP_ID}.desktop.in\" \"\${desktop_file}\" @ONLY)
  file(INSTALL \"\${desktop_file}\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
")

# The Debian package. CPack strips the program; package.sh makes the Release
# build that it packs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tumblewick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TUMBLEWICK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "records mouse and keyboard actions and plays them back")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"${TUMBLEWICK_ABOUT_DEB}

What works on which desktop:
${TUMBLEWICK_DESKTOPS_DEB}")
# The program opens its window as a native Wayland client in a Wayland
# session, which needs Qt's Wayland plugin; the libraries come from shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland")
# The standard dialogs' buttons in the user's language; the program's own
# texts are built in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_PACKAGE_HOMEPAGE_URL ${TUMBLEWICK_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
