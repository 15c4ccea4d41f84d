# The Windows program: core/ with its Windows parts, the Win32 window, its tests under Wine, a zip and an MSI.
# Everything is linked statically, so nomer.exe needs no DLL beyond Windows' own.

enable_language(RC)
# The version in the executable's resources and the packages' names, with +git<date>.<hash> between releases.
nomer_version(NOMER_VERSION)
# No time stamp in the executables' headers: two builds of one commit are the same bytes
# (tests/windows/reproducible.sh).
add_link_options(-static -s -Wl,--no-insert-timestamp)
add_compile_definitions(UNICODE _UNICODE NOMINMAX)

# libjpeg-turbo, the release the Linux build links, built from Debian's source package with its SIMD code
# (nasm): the float DCT's bytes then equal the Linux build's. NO_GETENV: the library reads no environment
# variable (JSIMD_FORCENONE and the like would otherwise change the saved bytes, JPEGMEM its memory), so the
# SIMD choice is the machine's. Its version string carries the build date: the date of Debian's changelog
# entry, as Debian's own build stamps it, rather than today's.
include(ExternalProject)
set(LIBJPEG_TURBO_DIR ${CMAKE_BINARY_DIR}/libjpeg-turbo)
find_program(NASM nasm REQUIRED)
ExternalProject_Add(libjpeg_turbo
  PREFIX ${LIBJPEG_TURBO_DIR}
  SOURCE_DIR ${LIBJPEG_TURBO_DIR}/source
  INSTALL_DIR ${LIBJPEG_TURBO_DIR}/install
  DOWNLOAD_COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/fetch-libjpeg-turbo.sh <SOURCE_DIR>
  UPDATE_COMMAND ""
  CONFIGURE_COMMAND
    bash ${PROJECT_SOURCE_DIR}/cmake/with-source-date.sh <SOURCE_DIR>/debian/changelog
    ${CMAKE_COMMAND} -G Ninja <SOURCE_DIR>
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_ASM_NASM_COMPILER=${NASM}
    -DCMAKE_C_FLAGS=-DNO_GETENV
    -DENABLE_SHARED=0 -DWITH_TURBOJPEG=0 -DREQUIRE_SIMD=1 -Wno-dev
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR>
  INSTALL_COMMAND ${CMAKE_COMMAND} --install <BINARY_DIR>
  BUILD_BYPRODUCTS <INSTALL_DIR>/lib/libjpeg.a)
file(MAKE_DIRECTORY ${LIBJPEG_TURBO_DIR}/install/include)
add_library(JPEG::JPEG STATIC IMPORTED)
set_target_properties(JPEG::JPEG PROPERTIES
  IMPORTED_LOCATION ${LIBJPEG_TURBO_DIR}/install/lib/libjpeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${LIBJPEG_TURBO_DIR}/install/include)

add_subdirectory(core)
# The core's encoder needs the library's headers before it compiles.
add_dependencies(nomer_core libjpeg_turbo)
add_subdirectory(win32)

# The licence and the notices as Windows text files (CRLF), for the zip and the MSI.
foreach(text LICENSE THIRD-PARTY-NOTICES)
  file(READ ${PROJECT_SOURCE_DIR}/${text} content)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/${text}.txt CONTENT "${content}" @ONLY NEWLINE_STYLE CRLF)
endforeach()
set(LICENSE_TXT ${CMAKE_BINARY_DIR}/package/LICENSE.txt)
set(NOTICES_TXT ${CMAKE_BINARY_DIR}/package/THIRD-PARTY-NOTICES.txt)

# The zip: nomer-<version>-win64.zip holding nomer.exe, LICENSE.txt and THIRD-PARTY-NOTICES.txt.
install(TARGETS nomer RUNTIME DESTINATION .)
install(FILES ${LICENSE_TXT} ${NOTICES_TXT} DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME nomer)
set(CPACK_PACKAGE_VENDOR "nomer developers")
set(CPACK_PACKAGE_FILE_NAME nomer-${NOMER_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)

# The installer: nomer-<version>-win64.msi, built by wixl from resources/nomer.wxs.in in build-windows/package/,
# where its files are gathered (wixl takes only names relative to where it runs). Windows Installer versions
# are numbers only, so the MSI carries the release's; tests/windows/packages.sh builds others the same way.
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
set(PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
configure_file(${PROJECT_SOURCE_DIR}/resources/nomer.wxs.in ${PACKAGE_DIR}/nomer.wxs @ONLY)
set(NOMER_MSI ${CMAKE_BINARY_DIR}/nomer-${NOMER_VERSION}-win64.msi)
add_custom_command(OUTPUT ${NOMER_MSI}
                   COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:nomer> ${CMAKE_BINARY_DIR}/win32/nomer.ico ${PACKAGE_DIR}
                   COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/make-msi.sh ${PROJECT_VERSION} ${NOMER_MSI}
                   WORKING_DIRECTORY ${PACKAGE_DIR}
                   DEPENDS nomer ${PACKAGE_DIR}/nomer.wxs ${LICENSE_TXT} ${NOTICES_TXT} ${PROJECT_SOURCE_DIR}/cmake/make-msi.sh
                   COMMENT "Making the installer nomer-${NOMER_VERSION}-win64.msi" VERBATIM)
add_custom_target(nomer_msi ALL DEPENDS ${NOMER_MSI})

if(BUILD_TESTING)
  add_subdirectory(tests/windows)
endif()
if(NOMER_BENCHMARKS)
  add_subdirectory(bench/windows)
endif()
