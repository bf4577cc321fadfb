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
