# Installing and packaging. Installed, the programs live in <prefix>/bin and their own files
# (background pictures, manual) in <prefix>/share/norvela, where the program looks for them
# when it runs from a bin folder beside such a share folder.
include(GNUInstallDirs)
set(NORVELA_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/norvela)

set(CPACK_PACKAGE_NAME norvela)
set(CPACK_PACKAGE_VENDOR "Norvela")
set(CPACK_PACKAGE_CONTACT "Norvela developers <norvela@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese address book with postcard and label printing")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries come from dpkg-shlibdeps; the rest is what the program uses at run time: the
# faces its layouts name, the Qt platform plugins and the Japanese of Qt's own dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-ipafont-gothic, fonts-ipafont-mincho, fonts-ipamj-mincho, qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, cups-client, xdg-utils")
include(CPack)
