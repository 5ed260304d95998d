# Tumblewick's GNOME Shell extension. GNOME 45 and later load extensions as
# ES modules, GNOME 43 and 44 through the old imports, and one folder can
# hold only one of the two; so both are written here, each with a thin entry
# file of its own and the same service.js, which the module form exports.
# The package installs the one that its GNOME loads.
# Included from the top-level CMakeLists.txt.

set(TUMBLEWICK_SHELL_UUID tumblewick@tumblewick.github.io)
set(TUMBLEWICK_SHELL_VERSION_NUMBER 1)
set(TUMBLEWICK_SHELL_MODULES OFF CACHE BOOL
  "Install the GNOME Shell extension for GNOME 45 and later (ES modules) instead of 43 and 44")
target_compile_definitions(tumblewick_input PRIVATE
  TUMBLEWICK_SHELL_UUID="${TUMBLEWICK_SHELL_UUID}")

set(shell_source ${PROJECT_SOURCE_DIR}/gnome-shell)
set(TUMBLEWICK_SHELL_BUILD_DIR ${CMAKE_BINARY_DIR}/gnome-shell)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${shell_source}/service.js ${shell_source}/metadata.json.in
  ${shell_source}/legacy/extension.js ${shell_source}/modules/extension.js)
file(READ ${shell_source}/service.js shell_service_code)
foreach(style legacy modules)
  set(folder ${TUMBLEWICK_SHELL_BUILD_DIR}/${style}/${TUMBLEWICK_SHELL_UUID})
  if(style STREQUAL legacy)
    set(TUMBLEWICK_SHELL_VERSIONS "\"43\", \"44\"")
    set(code "${shell_service_code}")
  else()
    set(TUMBLEWICK_SHELL_VERSIONS "\"45\", \"46\", \"47\", \"48\"")
    set(code "${shell_service_code}\nexport {makeService};\n")
  endif()
  configure_file(${shell_source}/metadata.json.in ${folder}/metadata.json @ONLY)
  configure_file(${shell_source}/${style}/extension.js ${folder}/extension.js COPYONLY)
  file(CONFIGURE OUTPUT ${folder}/service.js CONTENT "${code}" @ONLY)
endforeach()

if(TUMBLEWICK_SHELL_MODULES)
  set(shell_style modules)
else()
  set(shell_style legacy)
endif()
install(DIRECTORY ${TUMBLEWICK_SHELL_BUILD_DIR}/${shell_style}/${TUMBLEWICK_SHELL_UUID}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions)
