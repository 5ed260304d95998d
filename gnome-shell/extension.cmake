# Tumblewick's GNOME Shell extension. GNOME 45 and later load extensions as
# ES modules, GNOME 43 and 44 through the old imports, and one folder can
# hold only one of the two; so both are written here, each with a thin entry
# file of its own and the same service.js, which the module form exports.
# The package installs the one that its GNOME loads: the one of the
# gnome-shell this build finds (its --version, else the version apt offers),
# unless TUMBLEWICK_SHELL_MODULES says which.
# Included from the top-level CMakeLists.txt.

include(${CMAKE_CURRENT_LIST_DIR}/shell_form.cmake)

set(TUMBLEWICK_SHELL_UUID tumblewick@tumblewick.github.io)
set(TUMBLEWICK_SHELL_VERSION_NUMBER 1)
set(TUMBLEWICK_SHELL_MODULES AUTO CACHE STRING
  "The GNOME Shell extension to install: ON for GNOME 45 and later (ES modules), OFF for 43 and 44, AUTO for the form of the gnome-shell found")
set_property(CACHE TUMBLEWICK_SHELL_MODULES PROPERTY STRINGS AUTO ON OFF)
# The one program the extension serves: the installed Tumblewick.
set(TUMBLEWICK_SHELL_PROGRAMS "\"${CMAKE_INSTALL_FULL_BINDIR}/tumblewick\"")
target_compile_definitions(tumblewick_input PRIVATE
  TUMBLEWICK_SHELL_UUID="${TUMBLEWICK_SHELL_UUID}")

set(shell_source ${PROJECT_SOURCE_DIR}/gnome-shell)
set(TUMBLEWICK_SHELL_BUILD_DIR ${CMAKE_BINARY_DIR}/gnome-shell)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${shell_source}/service.js ${shell_source}/metadata.json.in
  ${shell_source}/legacy/extension.js ${shell_source}/modules/extension.js
  ${shell_source}/shell_form.cmake)
file(READ ${shell_source}/service.js shell_service_code)
foreach(style legacy modules)
  set(folder ${TUMBLEWICK_SHELL_BUILD_DIR}/${style}/${TUMBLEWICK_SHELL_UUID})
  if(style STREQUAL legacy)
    set(TUMBLEWICK_SHELL_VERSIONS "\"43\", \"44\"")
    set(code "${shell_service_code}")
  else()
    set(TUMBLEWICK_SHELL_VERSIONS "\"45\", \"46\", \"47\", \"48\", \"49\", \"50\", \"51\"")
    set(code "${shell_service_code}\nexport {makeService};\n")
  endif()
  configure_file(${shell_source}/metadata.json.in ${folder}/metadata.json @ONLY)
  configure_file(${shell_source}/${style}/extension.js ${folder}/extension.js COPYONLY)
  file(CONFIGURE OUTPUT ${folder}/service.js CONTENT "${code}" @ONLY)
endforeach()

if(TUMBLEWICK_SHELL_MODULES STREQUAL "AUTO")
  find_program(TUMBLEWICK_GNOME_SHELL gnome-shell)
  set(found_version "")
  if(TUMBLEWICK_GNOME_SHELL)
    execute_process(COMMAND ${TUMBLEWICK_GNOME_SHELL} --version OUTPUT_VARIABLE found_version
      ERROR_QUIET TIMEOUT 20)
  endif()
  tumblewick_shell_form("${found_version}" shell_style)
  # A build system without a desktop: the gnome-shell its release carries.
  if(NOT shell_style)
    find_program(TUMBLEWICK_APT_CACHE apt-cache)
    if(TUMBLEWICK_APT_CACHE)
      execute_process(COMMAND ${TUMBLEWICK_APT_CACHE} show --no-all-versions gnome-shell
        OUTPUT_VARIABLE apt_record ERROR_QUIET TIMEOUT 20)
      if(apt_record MATCHES "\nVersion: ([^\n]*)")
        set(found_version "gnome-shell ${CMAKE_MATCH_1} (as apt offers it)")
        tumblewick_shell_form("${CMAKE_MATCH_1}" shell_style)
      endif()
    endif()
  endif()
  if(NOT shell_style)
    set(shell_style modules)
    set(found_version "no gnome-shell found")
  endif()
  string(STRIP "${found_version}" found_version)
  message(STATUS "GNOME Shell extension: the ${shell_style} form, for ${found_version} "
    "(-DTUMBLEWICK_SHELL_MODULES=ON or OFF chooses)")
elseif(TUMBLEWICK_SHELL_MODULES)
  set(shell_style modules)
else()
  set(shell_style legacy)
endif()
set(shell_built ${TUMBLEWICK_SHELL_BUILD_DIR}/${shell_style}/${TUMBLEWICK_SHELL_UUID})
install(DIRECTORY ${shell_built} DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions
  PATTERN metadata.json EXCLUDE)
# The metadata names the program that the extension serves, where it is
# installed; like the desktop entry it is written at install time, when the
# prefix is known, into a folder of that prefix's own.
install(CODE "
  file(READ \"${shell_built}/metadata.json\" metadata)
  string(REPLACE [[${TUMBLEWICK_SHELL_PROGRAMS}]]
    \"\\\"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tumblewick\\\"\" metadata \"\${metadata}\")
  string(SHA1 prefix_key \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(metadata_file \"${TUMBLEWICK_SHELL_BUILD_DIR}/installed/\${prefix_key}/metadata.json\")
  file(WRITE \"\${metadata_file}\" \"\${metadata}\")
  file(INSTALL \"\${metadata_file}\" DESTINATION
    \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions/${TUMBLEWICK_SHELL_UUID}\")
")
