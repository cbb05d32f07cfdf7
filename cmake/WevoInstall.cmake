# Installing wevo and wevo-cli as a desktop program, and the .deb package.
#
# A double click on a planning file opens it in the window program: the MIME type
# application/x-wevo-planungsdatei is recognised by the name "*.wvo" (the content is an SQLite
# database or a ZIP archive, which would make it any other database or archive), and wevo.desktop
# is its only handler, so it is the default one.
include(GNUInstallDirs)

set(WEVO_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(WEVO_MIME_TYPE application/x-wevo-planungsdatei)
set(WEVO_ICON_SIZES 48 128 256)

install(TARGETS wevo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${WEVO_PACKAGING_DIR}/wevo-planungsdatei.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# wevo_install_icon(CONTEXT NAME): the program icon under NAME in one context of the hicolor theme.
function(wevo_install_icon context name)
  set(theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${WEVO_PACKAGING_DIR}/icons/wevo.svg
          DESTINATION ${theme}/scalable/${context} RENAME ${name}.svg)
  foreach(size IN LISTS WEVO_ICON_SIZES)
    install(FILES ${WEVO_PACKAGING_DIR}/icons/wevo-${size}.png
            DESTINATION ${theme}/${size}x${size}/${context} RENAME ${name}.png)
  endforeach()
endfunction()

string(REPLACE "/" "-" wevo_mime_icon ${WEVO_MIME_TYPE})
wevo_install_icon(mimetypes ${wevo_mime_icon})

if(TARGET wevo)
  install(TARGETS wevo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${WEVO_PACKAGING_DIR}/wevo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  wevo_install_icon(apps wevo)
endif()

# Installed straight into a prefix (not staged into DESTDIR for a package), the desktop only sees
# the new type and handler once its caches are rebuilt. A package leaves that to dpkg's triggers.
install(CODE "set(WEVO_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    set(data_dir "${CMAKE_INSTALL_PREFIX}/${WEVO_DATADIR}")
    find_program(WEVO_UPDATE_MIME update-mime-database)
    find_program(WEVO_UPDATE_DESKTOP update-desktop-database)
    if(WEVO_UPDATE_MIME)
      execute_process(COMMAND ${WEVO_UPDATE_MIME} "${data_dir}/mime")
    endif()
    if(WEVO_UPDATE_DESKTOP AND EXISTS "${data_dir}/applications")
      execute_process(COMMAND ${WEVO_UPDATE_DESKTOP} -q "${data_dir}/applications")
    endif()
    # an icon cache that exists must know the new icons, or they stay hidden
    find_program(WEVO_UPDATE_ICONS gtk-update-icon-cache)
    if(WEVO_UPDATE_ICONS AND EXISTS "${data_dir}/icons/hicolor/icon-theme.cache")
      execute_process(COMMAND ${WEVO_UPDATE_ICONS} -q -t -f "${data_dir}/icons/hicolor")
    endif()
  endif()
]])

if(WEVO_BUILD_TESTS)
  # Installs into a throw-away DESTDIR and checks that the desktop finds the program for a
  # planning file there.
  if(TARGET wevo)
    set(wevo_check_gui --gui)
  endif()
  add_test(NAME install_tree
           COMMAND bash ${WEVO_PACKAGING_DIR}/check-install.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
                   ${CMAKE_BINARY_DIR}/install-check ${wevo_check_gui})
  find_program(WEVO_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(WEVO_DPKG_SHLIBDEPS)
    add_test(NAME deb_package
             COMMAND bash ${WEVO_PACKAGING_DIR}/check-deb.sh ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR}
                     ${CMAKE_BINARY_DIR}/deb-check ${wevo_check_gui})
  endif()
endif()

# cpack builds wevo_<version>_<arch>.deb. The MIME, desktop and icon caches are rebuilt by the
# file triggers of shared-mime-info, desktop-file-utils and hicolor-icon-theme, so the package
# needs no maintainer scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wevo)
set(CPACK_PACKAGE_VENDOR WeVO)
set(CPACK_PACKAGE_CONTACT "WeVO <wevo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Laufbahnplanung für die gymnasiale Oberstufe")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "WeVO plans the courses of the upper secondary level in a planning file (*.wvo)\n"
       "and checks them against the enrollment rules of the school form and examination\n"
       "regulation. wevo is the students' window program, wevo-cli the command-line tool.")
# staged through DESTDIR, so the cache rebuild above leaves the package alone
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not found by dpkg-shlibdeps: the mail program and the opened files are started through
# xdg-email and xdg-open, the printed choice form needs the fonts with Arial's metrics, the
# window its sans-serif font on a system without a desktop, and Qt's standard dialogs speak
# German with Qt's translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS xdg-utils)
if(TARGET wevo_printing)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", fonts-liberation2")
endif()
if(TARGET wevo)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", fonts-dejavu-core")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
endif()
include(CPack)
