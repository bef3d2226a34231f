# What `cmake --install` puts under the prefix and what `cpack -G DEB`
# packages: the programs in bin, inventory's modules in lib/inventory, the
# documents and the example region in
# share/doc/inventory, laid out as in the source tree so that the
# documents' links hold. Then the tests of what a user is handed.
include(GNUInstallDirs)
# Installing and packaging take what the build made and never build: a
# package is made from the tested binaries, and a package test cannot relink
# the programs under the other tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

foreach(program netinv emisinv vmtfile inventory genregion)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# inventory's modules (netCDF, PROJ), where it looks for them from bin.
foreach(module inventory_proj_module inventory_netcdf_module)
  if(TARGET ${module})
    install(TARGETS ${module} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/inventory)
  endif()
endforeach()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.svg")
install(DIRECTORY examples/region examples/region2 DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME inventory)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "network VMT and emissions inventory: netinv, emisinv and their companion programs")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "netinv turns a loaded highway network and its factor files into an hourly, gridded\n"
  "inventory of vehicle miles travelled; emisinv turns that into daily kilograms of CO,\n"
  "NMHC and NOX by county and state. vmtfile and inventory convert, check and run them.")
set(CPACK_PACKAGE_CONTACT "inventory maintainers <inventory@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The runtime libraries the companion programs and modules link, found by
# dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(INVENTORY_TESTS AND NOT INVENTORY_FUZZ)
  add_subdirectory(tests/docs)
endif()
