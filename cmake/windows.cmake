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
endif()

# The documentation page opened from the settings dialog lies beside the program.
configure_file(docs/Tessarin.html ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Tessarin.html COPYONLY)

# A folder to copy to a Windows machine: the program, its two mesh files and its page.
if(TARGET Tessarin)
  install(TARGETS Tessarin RUNTIME DESTINATION .)
endif()
install(FILES assets/meshes/Vantorel1.x assets/meshes/Vantorel2.x docs/Tessarin.html DESTINATION .)
