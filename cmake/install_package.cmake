# What `cmake --install` puts on the system, and the Debian package that
# `cpack -G DEB` makes of it: the program, its manual page (gzipped, as Debian
# keeps them), the guide with its figures, and the example designs; the
# package recommends the renderer that --png calls.
include(GNUInstallDirs)

install(TARGETS quandometrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(QUANDOMETRIX_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/quandometrix.1.gz)
add_custom_command(OUTPUT ${QUANDOMETRIX_MAN_PAGE}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/quandometrix.1 > ${QUANDOMETRIX_MAN_PAGE}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/quandometrix.1
  VERBATIM)
add_custom_target(quandometrix_man_page ALL DEPENDS ${QUANDOMETRIX_MAN_PAGE})
install(FILES ${QUANDOMETRIX_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES docs/guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/figures DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.png" PATTERN "*.svg")
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples FILES_MATCHING PATTERN "*.qd")

set(CPACK_PACKAGE_NAME quandometrix)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "design and analysis of reflecting telescopes")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "An interactive, full-screen tool for designing Newtonian, Cassegrain and\n"
  "tilted-mirror telescopes: it traces real rays, tabulates the residual\n"
  "aberrations, finds the best focus and draws spot diagrams with the Airy\n"
  "disk, in a terminal.")
set(CPACK_PACKAGE_CONTACT "QUANDOMETRIX developers <quandometrix@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# `report --png` renders its figures through rsvg-convert; everything else runs without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS librsvg2-bin)
include(CPack)
