# The version a build carries: the project's version for a checkout of its release tag (v1.1.0), otherwise
# <version>+git<commit date and time, UTC>.<short hash>, which sorts above the release before it and below
# the next one (dpkg's ordering), so that every later commit's package installs over the one before. A source
# tree that is not a git checkout (or a machine without git) gets the plain version.
#
# Included: nomer_version(RESULT) sets RESULT for PROJECT_SOURCE_DIR and makes CMake configure again after
# each commit or checkout. As a script, `cmake -DSOURCE_DIR=DIR -P cmake/Version.cmake` prints it, and
# `cmake -DINSTALLER_VERSION_OF=VERSION -DRELEASE_DATE=YYYY-MM-DD -P cmake/Version.cmake` the version Windows
# Installer gets for it (nomer_installer_version).

function(nomer_version_of source_dir release result)
  set(version ${release})
  find_program(GIT_PROGRAM git)
  if(GIT_PROGRAM)
    # Only the checkout the sources themselves are: a copy unpacked inside another repository's folder is not.
    execute_process(COMMAND ${GIT_PROGRAM} -C ${source_dir} rev-parse --show-toplevel
                    OUTPUT_VARIABLE top RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    file(REAL_PATH "${source_dir}" source_real)
    if(status EQUAL 0 AND top STREQUAL source_real)
      execute_process(COMMAND ${GIT_PROGRAM} -C ${source_dir} describe --tags --exact-match --match v${release} HEAD
                      RESULT_VARIABLE tagged OUTPUT_QUIET ERROR_QUIET)
      if(NOT tagged EQUAL 0)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${GIT_PROGRAM} -C ${source_dir} log -1
                                --format=%cd.%h --abbrev=7 --date=format-local:%Y%m%d%H%M%S
                        OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE)
        set(version ${release}+git${stamp})
      endif()
      execute_process(COMMAND ${GIT_PROGRAM} -C ${source_dir} rev-parse --path-format=absolute --git-path logs/HEAD
                      OUTPUT_VARIABLE head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      set(nomer_version_head_log "${head_log}" PARENT_SCOPE)
    endif()
  endif()
  set(${result} ${version} PARENT_SCOPE)
endfunction()

function(nomer_version result)
  nomer_version_of(${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} version)
  if(nomer_version_head_log AND EXISTS "${nomer_version_head_log}")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${nomer_version_head_log})
  endif()
  set(${result} ${version} PARENT_SCOPE)
endfunction()

# The date of the release (YYYY-MM-DD), from its entry at the head of debian/changelog, which a release adds
# along with the version: the two must agree.
function(nomer_release_date result)
  file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog lines)
  list(GET lines 0 head)
  if(NOT head MATCHES "^nomer \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "debian/changelog begins with `${head}`, not with release ${PROJECT_VERSION}: a release "
                        "adds its entry there when it sets project(VERSION).")
  endif()
  foreach(line IN LISTS lines)
    if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
      set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
      list(FIND months ${CMAKE_MATCH_2} month)
      math(EXPR month "${month} + 1")
      math(EXPR day "${CMAKE_MATCH_1}")
      foreach(part month day)
        string(LENGTH ${${part}} length)
        if(length EQUAL 1)
          set(${part} 0${${part}})
        endif()
      endforeach()
      set(${result} ${CMAKE_MATCH_3}-${month}-${day} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "debian/changelog's first entry has no date")
endfunction()

# The day number of a date (days since 1 March of year 0), for differences between dates.
function(nomer_day_number year month day result)
  math(EXPR year "${year}")
  math(EXPR month "${month}")
  math(EXPR day "${day}")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR number "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400 + (153 * ${month} + 2) / 5 + ${day} - 1")
  set(${result} ${number} PARENT_SCOPE)
endfunction()

# The version Windows Installer gets for VERSION (as nomer_version gives it) of the release dated RELEASE_DATE
# (YYYY-MM-DD). Its versions are numbers, and it compares only major.minor.build (build at most 65535), so the
# build field holds both the release's third number and the snapshot: 1000 x patch for the release itself,
# plus 1 + the days from the release's date to the commit's for a build between releases (at most 999). A
# later snapshot then replaces an earlier one, and an earlier one is refused, as the next release replaces
# them all; two snapshots of one day are one version to Windows Installer. The fourth field, the commit's
# hour and minute (UTC), only tells them apart to the eye: Windows Installer ignores it.
# 1.1.0 -> 1.1.0; 1.1.0+git20261215133142.ffcca40 released 2026-12-10 -> 1.1.6.1331; 1.1.1 -> 1.1.1000.
function(nomer_installer_version version release_date result)
  if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)(\\+git([0-9][0-9][0-9][0-9])([0-9][0-9])([0-9][0-9])([0-9][0-9][0-9][0-9])[0-9][0-9]\\..*)?$")
    message(FATAL_ERROR "`${version}` is neither a release (1.1.0) nor a build between releases (1.1.0+git<date>.<hash>)")
  endif()
  set(major ${CMAKE_MATCH_1})
  set(minor ${CMAKE_MATCH_2})
  set(patch ${CMAKE_MATCH_3})
  set(snapshot "${CMAKE_MATCH_4}")
  set(year ${CMAKE_MATCH_5})
  set(month ${CMAKE_MATCH_6})
  set(day ${CMAKE_MATCH_7})
  set(time ${CMAKE_MATCH_8})
  if(major GREATER 255 OR minor GREATER 255 OR patch GREATER 64)
    message(FATAL_ERROR "Windows Installer cannot carry version ${major}.${minor}.${patch}: at most 255.255.64 here")
  endif()
  math(EXPR build "${patch} * 1000")
  if(NOT snapshot)
    set(${result} ${major}.${minor}.${build} PARENT_SCOPE)
    return()
  endif()
  if(NOT release_date MATCHES "^([0-9]+)-([0-9]+)-([0-9]+)$")
    message(FATAL_ERROR "`${release_date}` is not a release date (YYYY-MM-DD)")
  endif()
  nomer_day_number(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} released)
  nomer_day_number(${year} ${month} ${day} committed)
  math(EXPR days "${committed} - ${released} + 1")
  if(days LESS 1)
    set(days 1)
  elseif(days GREATER 999)
    set(days 999)
  endif()
  math(EXPR build "${build} + ${days}")
  math(EXPR time "${time}")
  set(${result} ${major}.${minor}.${build}.${time} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED INSTALLER_VERSION_OF)
  nomer_installer_version(${INSTALLER_VERSION_OF} "${RELEASE_DATE}" installer)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${installer})
elseif(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  file(READ ${SOURCE_DIR}/CMakeLists.txt lists)
  string(REGEX MATCH "project\\(nomer VERSION ([0-9.]+)" found "${lists}")
  nomer_version_of(${SOURCE_DIR} ${CMAKE_MATCH_1} version)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${version})
endif()
