# Installs one of the windows' manual pages, compressed, with its FILES section naming the
# folders under the prefix being installed to. Included by `cmake --install` with the page's
# source and the install layout set (see CMakeLists.txt).
set(installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VELKORA_MANUAL_DIR}")
get_filename_component(name "${VELKORA_MANUAL_PAGE}" NAME_WLE)
message(STATUS "Installing: ${installed}/${name}.gz")
# A hyphen in a path must stay a hyphen-minus when the page is rendered.
string(REPLACE "-" "\\-" VELKORA_PROGRAM_PATH "${CMAKE_INSTALL_PREFIX}/${VELKORA_PROGRAM_DIR}")
string(REPLACE "-" "\\-" VELKORA_TUTORIAL_PATH "${CMAKE_INSTALL_PREFIX}/${VELKORA_TUTORIAL_DIR}")
configure_file("${VELKORA_MANUAL_PAGE}" "${installed}/${name}" @ONLY)
execute_process(COMMAND "${GZIP}" -9 -n -f "${installed}/${name}" COMMAND_ERROR_IS_FATAL ANY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${installed}/${name}.gz")
