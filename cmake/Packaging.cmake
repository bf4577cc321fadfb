# The Debian package: what a desktop user expects of an installed viewer beside the programs and
# their pages (a desktop entry, an icon, bash completion for morvel and morvel-tool, the
# copyright file and changelog), and the CPack settings that make build/morvel_VERSION_amd64.deb of it all.
include(GNUInstallDirs)
set(MORVEL_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(MORVEL_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(MORVEL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/morvel)

# gzip -n leaves out the name and time stamp, so the same sources give the same package.
function(morvel_gzip source out_var)
  get_filename_component(name ${source} NAME)
  set(gzipped ${MORVEL_PACKAGING_OUT}/${name}.gz)
  add_custom_command(
    OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MORVEL_PACKAGING_OUT}
    COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/${source} > ${gzipped}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source})
  set(${out_var} ${gzipped} PARENT_SCOPE)
endfunction()

# --- each program's manual page, compressed as Debian keeps them ------------------------------
set(MORVEL_GZIPPED)
foreach(program IN ITEMS morvel morvel-tool)
  if(TARGET ${program})
    morvel_gzip(docs/${program}.1 page)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    list(APPEND MORVEL_GZIPPED ${page})
  endif()
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${MORVEL_GZIPPED})

# The icon is drawn by morvel-tool from a demo shape, so the rest needs both programs.
if(NOT TARGET morvel OR NOT TARGET morvel-tool)
  return()
endif()

# --- the icon: one demo frame, scaled to the hicolor theme's sizes -----------------------------
set(MORVEL_ICON_SIZES 16 32 48 64 128 256)
set(MORVEL_ICON_FILES)
foreach(size IN LISTS MORVEL_ICON_SIZES)
  list(APPEND MORVEL_ICON_FILES ${MORVEL_PACKAGING_OUT}/icons/${size}x${size}/morvel.png)
endforeach()
add_custom_command(
  OUTPUT ${MORVEL_ICON_FILES}
  COMMAND bash ${MORVEL_PACKAGING_DIR}/draw_icon.sh $<TARGET_FILE:morvel-tool> ${MORVEL_DEMO_DIR}
          ${MORVEL_PACKAGING_OUT}/icons ${MORVEL_ICON_SIZES}
  DEPENDS morvel-tool ${MORVEL_PACKAGING_DIR}/draw_icon.sh ${MORVEL_DEMO_DIR}/shapes.vga
  COMMENT "Drawing the icon from a demo shape")

morvel_gzip(packaging/changelog changelog)

add_custom_target(packaging_files ALL DEPENDS ${MORVEL_ICON_FILES} ${changelog})
add_dependencies(packaging_files demo_data)

# --- install rules -----------------------------------------------------------------------------
install(FILES ${MORVEL_PACKAGING_DIR}/morvel.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
foreach(size IN LISTS MORVEL_ICON_SIZES)
  install(FILES ${MORVEL_PACKAGING_OUT}/icons/${size}x${size}/morvel.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${MORVEL_PACKAGING_DIR}/morvel-tool.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
        RENAME morvel-tool)
install(FILES ${MORVEL_PACKAGING_DIR}/morvel.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
        RENAME morvel)
# A version without a Debian revision makes a native package, whose changelog is changelog.gz.
install(FILES ${MORVEL_PACKAGING_DIR}/copyright ${changelog}
        DESTINATION ${MORVEL_DOC_DIR})

# --- the .deb ----------------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MORVEL_AUTHOR} <${MORVEL_EMAIL}>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are the shared libraries the programs really link, as dpkg-shlibdeps finds
# them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
file(READ ${MORVEL_PACKAGING_DIR}/description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${MORVEL_PACKAGING_DIR}/description.txt)
string(STRIP "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
include(CPack)

# --- the package's tests -----------------------------------------------------------------------
# A package is made of Release programs, so the sanitizer tree has none to test. The first test
# makes the .deb and unpacks it; the others look at the package and at the files it ships.
if(MORVEL_BUILD_TESTS AND NOT MORVEL_SANITIZE)
  set(MORVEL_DEB ${CMAKE_BINARY_DIR}/morvel_${PROJECT_VERSION}_amd64.deb)
  set(MORVEL_PACKAGE_ROOT ${CMAKE_BINARY_DIR}/package-root)
  set(tests ${MORVEL_PACKAGING_DIR}/tests)
  add_test(NAME package_build
           COMMAND bash ${tests}/build_package.sh ${CMAKE_BINARY_DIR} ${MORVEL_DEB}
                   ${MORVEL_PACKAGE_ROOT})
  set_tests_properties(package_build PROPERTIES FIXTURES_SETUP morvel_package)
  add_test(NAME package_contents
           COMMAND bash ${tests}/package_contents_test.sh ${MORVEL_DEB} ${MORVEL_PACKAGE_ROOT}
                   ${PROJECT_VERSION})
  add_test(NAME package_lintian COMMAND bash ${tests}/lintian_test.sh ${MORVEL_DEB})
  add_test(NAME package_desktop_entry
           COMMAND bash ${tests}/desktop_entry_test.sh ${MORVEL_PACKAGE_ROOT}
                   $<TARGET_FILE:morvel-tool>)
  add_test(NAME package_completion
           COMMAND bash ${tests}/completion_test.sh ${MORVEL_PACKAGE_ROOT})
  set_tests_properties(package_build package_contents package_lintian package_desktop_entry
                       package_completion PROPERTIES LABELS package TIMEOUT 120)
  set_tests_properties(package_contents package_lintian package_desktop_entry
                       package_completion PROPERTIES FIXTURES_REQUIRED morvel_package)
endif()
