# The version a build carries: the project's version for a checkout of its release tag (v1.1.0), otherwise
# <version>+git<commit date and time, UTC>.<short hash>, which sorts above the release before it and below
# the next one (dpkg's ordering), so that every later commit's package installs over the one before. A source
# tree that is not a git checkout (or a machine without git) gets the plain version.
#
# Included: nomer_version(RESULT) sets RESULT for PROJECT_SOURCE_DIR and makes CMake configure again after
# each commit or checkout. As a script, `cmake -DSOURCE_DIR=DIR -P cmake/Version.cmake` prints it.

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

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  file(READ ${SOURCE_DIR}/CMakeLists.txt lists)
  string(REGEX MATCH "project\\(nomer VERSION ([0-9.]+)" found "${lists}")
  nomer_version_of(${SOURCE_DIR} ${CMAKE_MATCH_1} version)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${version})
endif()
