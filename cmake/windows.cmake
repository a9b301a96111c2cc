# Tessarin.scr: the shared folders built for Windows over the Windows platform layer
# (platform/win32): Direct3D 8, MCI, the registry and Win32 windows. Nothing of Qt, X11, GL,
# GStreamer, libcdio or PAM. Built with cmake/mingw-w64.cmake; the tests run under Wine.

# UTF-16 entry points inside; the oldest system the program's calls need is XP.
add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX)
# The C library's own printf (not the system's old one): sizes such as %zu as everywhere else.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

# stb_image decodes the stored pictures (Debian's libstb-dev: headers only, no system headers
# of Linux come with it).
find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)

add_subdirectory(platform/win32)
add_subdirectory(assets)
add_subdirectory(core)
add_subdirectory(camera)
add_subdirectory(music)
add_subdirectory(scene)
add_subdirectory(settings_dialog)
add_subdirectory(display)
add_subdirectory(preview)
add_subdirectory(app)

if(TESSARIN_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
  add_subdirectory(bench/windows)
endif()

# The documentation page opened from the settings dialog lies beside the program.
configure_file(docs/Tessarin.html ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Tessarin.html COPYONLY)

# A folder to copy to a Windows machine: the program, its two mesh files and its page.
if(TARGET Tessarin)
  install(TARGETS Tessarin RUNTIME DESTINATION .)
endif()
install(FILES assets/meshes/Vantorel1.x assets/meshes/Vantorel2.x docs/Tessarin.html DESTINATION .)

# What a Windows user downloads, in packages/: a setup program (NSIS: a per-user install with
# no administrator, asking before it changes the user's screen saver; an uninstaller that
# gives the previous one back; /S for silence) and a zip with one folder, Tessarin-<version>,
# holding the program, its mesh files and page, the licence and a short read-me.
if(TARGET Tessarin)
  set(packages ${CMAKE_BINARY_DIR}/packages)
  set(setup ${packages}/Tessarin-${PROJECT_VERSION}-setup.exe)
  set(zip ${packages}/Tessarin-${PROJECT_VERSION}-windows.zip)
  set(license ${PROJECT_SOURCE_DIR}/LICENSE)
  set(icon ${PROJECT_SOURCE_DIR}/assets/pictures/icon.ico)
  set(VERSION ${PROJECT_VERSION})
  configure_file(packaging/windows/README.txt ${CMAKE_BINARY_DIR}/README.txt)
  find_program(MAKENSIS makensis)
  if(MAKENSIS)
    add_custom_command(OUTPUT ${setup}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${packages}
      COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DFILES=${CMAKE_RUNTIME_OUTPUT_DIRECTORY} -DLICENSE=${license}
              -DICON=${icon} -DOUTFILE=${setup} ${PROJECT_SOURCE_DIR}/packaging/windows/tessarin.nsi
      DEPENDS Tessarin ${PROJECT_SOURCE_DIR}/packaging/windows/tessarin.nsi ${license} ${icon}
              ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Vantorel1.x ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Vantorel2.x
              ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Tessarin.html
      VERBATIM)
    add_custom_target(setup_program ALL DEPENDS ${setup})
  endif()
  set(folder Tessarin-${PROJECT_VERSION})
  set(stage ${CMAKE_BINARY_DIR}/zip-stage)
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${folder} ${packages}
    COMMAND ${CMAKE_COMMAND} -E copy Tessarin.scr Vantorel1.x Vantorel2.x Tessarin.html ${stage}/${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${license} ${stage}/${folder}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/README.txt ${stage}/${folder}/README.txt
    COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${folder}
    WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    DEPENDS Tessarin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Tessarin.html ${license}
            ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
    VERBATIM)
  add_custom_target(zip_package ALL DEPENDS ${zip})
endif()
