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
# The source is fetched when the build is configured, so the release is known here: the notices name it.
include(ExternalProject)
set(LIBJPEG_TURBO_DIR ${CMAKE_BINARY_DIR}/libjpeg-turbo)
set(LIBJPEG_TURBO_SOURCE ${LIBJPEG_TURBO_DIR}/source)
execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/fetch-libjpeg-turbo.sh ${LIBJPEG_TURBO_SOURCE}
                RESULT_VARIABLE fetch_status)
if(NOT fetch_status EQUAL 0)
  message(FATAL_ERROR "libjpeg-turbo's source could not be fetched into ${LIBJPEG_TURBO_SOURCE} (apt's messages "
                      "above); the README says how to seed it")
endif()
file(STRINGS ${LIBJPEG_TURBO_SOURCE}/CMakeLists.txt version_line REGEX "^set\\(VERSION [0-9]+\\.[0-9]+\\.[0-9]+\\)")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" LIBJPEG_TURBO_VERSION "${version_line}")
if(NOT LIBJPEG_TURBO_VERSION)
  message(FATAL_ERROR "${LIBJPEG_TURBO_SOURCE}/CMakeLists.txt states no libjpeg-turbo release")
endif()
execute_process(COMMAND dpkg-parsechangelog -l ${LIBJPEG_TURBO_SOURCE}/debian/changelog -S Version
                OUTPUT_VARIABLE debian_version OUTPUT_STRIP_TRAILING_WHITESPACE)
message(STATUS "libjpeg-turbo for nomer.exe: release ${LIBJPEG_TURBO_VERSION} (Debian's ${debian_version})")
# Another source put in its place is configured anew.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LIBJPEG_TURBO_SOURCE}/CMakeLists.txt)
find_program(NASM nasm REQUIRED)
ExternalProject_Add(libjpeg_turbo
  PREFIX ${LIBJPEG_TURBO_DIR}
  SOURCE_DIR ${LIBJPEG_TURBO_SOURCE}
  INSTALL_DIR ${LIBJPEG_TURBO_DIR}/install
  DOWNLOAD_COMMAND ""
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
    # 2.1.5 asks for CMake 2.8.12's policies, which CMake 4 no longer has.
    -DCMAKE_POLICY_VERSION_MINIMUM=3.5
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

# The licence and the notices as Windows text files (CRLF), for the zip and the MSI. The notices name the
# libjpeg-turbo release nomer.exe is built with: the Linux build's, which is the system's.
foreach(text LICENSE THIRD-PARTY-NOTICES)
  file(READ ${PROJECT_SOURCE_DIR}/${text} content)
  if(text STREQUAL THIRD-PARTY-NOTICES)
    set(heading "1. libjpeg-turbo ${LIBJPEG_TURBO_VERSION}")
    string(LENGTH "${heading}" heading_length)
    string(REPEAT "-" ${heading_length} underline)
    string(REGEX REPLACE "1\\. libjpeg-turbo [0-9.]+\n-+\n" "${heading}\n${underline}\n" named "${content}")
    string(FIND "${named}" "${heading}\n${underline}\n" heading_at)
    if(heading_at EQUAL -1)
      message(FATAL_ERROR "THIRD-PARTY-NOTICES has no heading '1. libjpeg-turbo <release>' to name the release in")
    endif()
    set(content "${named}")
  endif()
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
# are numbers only: the MSI carries nomer_installer_version's, in which each build between releases is above
# the ones before it; tests/windows/packages.sh builds others the same way.
nomer_release_date(NOMER_RELEASE_DATE)
nomer_installer_version(${NOMER_VERSION} ${NOMER_RELEASE_DATE} NOMER_INSTALLER_VERSION)
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
set(PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
configure_file(${PROJECT_SOURCE_DIR}/resources/nomer.wxs.in ${PACKAGE_DIR}/nomer.wxs @ONLY)
set(NOMER_MSI ${CMAKE_BINARY_DIR}/nomer-${NOMER_VERSION}-win64.msi)
add_custom_command(OUTPUT ${NOMER_MSI}
                   COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:nomer> ${CMAKE_BINARY_DIR}/win32/nomer.ico ${PACKAGE_DIR}
                   COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/make-msi.sh ${NOMER_INSTALLER_VERSION} ${NOMER_MSI}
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
