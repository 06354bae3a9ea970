# Installation and packages.
#
# The program keeps its settings, registered connections, ticket cache, authority files and logs
# in its application folder, which is the executable's own folder unless CONSULTAIXO_APPDIR names
# another (as the suite does on Windows). So everything installs into one folder: the programs at
# its top, the database scripts in sql/, the documents in doc/. The packages use
# /opt/consultaixo; `cmake --install build --prefix DIR` puts the same tree anywhere.
#
#   cmake --install build --prefix /opt/consultaixo
#   (cd build && cpack)          build/consultaixo-<version>-Linux.tar.gz and consultaixo_<version>_<arch>.deb

if(UNIX AND CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /opt/consultaixo CACHE PATH "Install folder (the application folder)" FORCE)
endif()

foreach(_programa consultaixo consultaixo-gui ixo-simulador ixo-json)
  if(TARGET ${_programa})
    install(TARGETS ${_programa} RUNTIME DESTINATION .)
  endif()
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/sql/ DESTINATION sql)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/main-window.png
              ${PROJECT_SOURCE_DIR}/docs/building-windows-and-clang.md
        DESTINATION doc)

set(CPACK_PACKAGE_NAME consultaixo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Queries AFIP's electronic vouchers and records the missing ones in the company database")
set(CPACK_PACKAGE_CONTACT "ConsultaIxo <https://www.quorvix.com.ar>")
set(CPACK_GENERATOR TGZ)
set(CPACK_STRIP_FILES ON)  # the build keeps its debugging symbols; the packages do not
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The archive holds the folder itself; the Debian package puts it at /opt/consultaixo.
file(WRITE ${CMAKE_BINARY_DIR}/IxoCPackPorGenerador.cmake
     "if(CPACK_GENERATOR STREQUAL \"DEB\")\n  set(CPACK_PACKAGING_INSTALL_PREFIX /opt/consultaixo)\nendif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/IxoCPackPorGenerador.cmake)
find_program(IXO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(IXO_DPKG_SHLIBDEPS)
  list(APPEND CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  # The libraries come from dpkg-shlibdeps; the demo makes its test certificates with openssl.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "openssl, ca-certificates")
  # ODBC drivers are loaded by name at run time: SQL Server through FreeTDS or Microsoft's driver.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "tdsodbc, libsqliteodbc, odbc-mdbtools")
endif()
include(CPack)
