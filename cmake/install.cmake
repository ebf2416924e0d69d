# Install rules and the Debian package (cpack -G DEB). The program goes where Debian puts its
# other engines (games/); the bitbase library goes to lib/brenvik/egbb/, where the engine looks
# when the working folder has no egbb/ of its own.
set(BRENVIK_INSTALL_BINDIR games CACHE STRING "Folder of the installed program, under the prefix")
set(BRENVIK_INSTALL_EGBBDIR lib/brenvik/egbb)

install(TARGETS brenvik RUNTIME DESTINATION ${BRENVIK_INSTALL_BINDIR})
if(TARGET egbb)
  install(TARGETS egbb LIBRARY DESTINATION ${BRENVIK_INSTALL_EGBBDIR})
endif()
# The 3- and 4-men bitbase files go beside the library: made in the build's egbb/ at install time
# when they are not there yet (about a minute on two cores; made files are kept).
install(CODE "execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/make-bitbases.sh --men 4 ${CMAKE_BINARY_DIR}/egbb
  RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR \"the bitbase files could not be made\")
endif()")
install(DIRECTORY ${CMAKE_BINARY_DIR}/egbb/ DESTINATION ${BRENVIK_INSTALL_EGBBDIR}
  FILES_MATCHING PATTERN "*.bvk")
install(FILES ${CMAKE_SOURCE_DIR}/cmake/brenvik.ini DESTINATION share/brenvik)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/brenvik)

set(CPACK_PACKAGE_NAME brenvik)
set(CPACK_PACKAGE_VERSION 4.89)
set(CPACK_PACKAGE_CONTACT "Brenvik developers <brenvik@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for xboard and UCI GUIs")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Brenvik plays standard chess and Chess960 through the xboard and UCI protocols.\n Endgame bitbases of up to five men are probed through the bundled library.")
include(CPack)
