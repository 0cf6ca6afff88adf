# What a release holds and how CPack packs it, from an install of this build:
#   Linux:   cpack --config build/CPackConfig.cmake            (.tar.gz and .deb)
#   Windows: cpack --config build-windows/CPackConfig.cmake    (.zip)
# The packages land in BUILD/packages. Included from the top CMakeLists.txt
# after the tools' own install rules; `installed_tools`, `tool_dir` and
# `doc_dir` come from there.

# The man pages are made by help2man from each tool's own --help and
# --version, at build time, so a page cannot say other than the tool.
set(man_name_galaxy "build a whole galaxy from its design sheet")
set(man_name_sheetgen "turn a design sheet into system sheets and name lists")
set(man_name_mapbake "compile a system sheet into a map file and a station file")
set(man_name_mapdump "show a map file as a listing, as JSON or as a picture")
set(man_name_sheetlint "check design sheets and system sheets")

if(NOT WIN32)
  find_program(HELP2MAN help2man)
  if(HELP2MAN)
    set(man_pages)
    foreach(tool ${installed_tools})
      set(page ${CMAKE_BINARY_DIR}/man/${tool}.1)
      add_custom_command(OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${HELP2MAN} --no-info --section=1 "--name=${man_name_${tool}}"
                --output=${page} $<TARGET_FILE:${tool}>
        DEPENDS ${tool}
        COMMENT "Man page of ${tool} from its --help"
        VERBATIM)
      list(APPEND man_pages ${page})
    endforeach()
    add_custom_target(man_pages ALL DEPENDS ${man_pages})
    install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    if(BUILD_TESTING)
      add_test(NAME man_pages
        COMMAND ${CMAKE_SOURCE_DIR}/tests/man_check.sh ${CMAKE_BINARY_DIR}/man
                ${PROJECT_VERSION} ${installed_tools})
      set_tests_properties(man_pages PROPERTIES SKIP_RETURN_CODE 77)
    endif()
  else()
    message(WARNING "help2man not found: the man pages are not made "
                    "(scripts/install_deps.sh installs it)")
  endif()
endif()

# The example design sheet goes with every release; the Windows zip also
# gets the first steps for a designer, with Windows line ends for Notepad.
if(NOT WIN32)
  install(FILES examples/design_sheet.csv DESTINATION ${doc_dir}/examples)
else()
  install(FILES examples/design_sheet.csv DESTINATION ${tool_dir})
  # The first steps are galaxy.exe's: a build without it (no Graphviz for
  # Windows) makes no designer's zip, only the tools.
  if(TARGET galaxy)
    configure_file(packaging/START-HERE.txt ${CMAKE_BINARY_DIR}/START-HERE.txt @ONLY
                   NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_BINARY_DIR}/START-HERE.txt DESTINATION ${tool_dir})
  endif()
endif()

# Everything a package takes from this build, for scripts/test_packages.sh.
add_custom_target(release_files)
add_dependencies(release_files ${installed_tools})
if(TARGET man_pages)
  add_dependencies(release_files man_pages)
endif()

set(CPACK_PACKAGE_VENDOR "Star map pipeline developers")
set(CPACK_PACKAGE_CONTACT "Star map pipeline developers <starmap-pipeline@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Content pipeline of a space game: design sheets to star maps")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR TGZ DEB)
  # Debian's package names take no underscore.
  set(CPACK_DEBIAN_PACKAGE_NAME starmap-pipeline)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  # The libraries galaxy links (Graphviz) become the package's dependencies.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
