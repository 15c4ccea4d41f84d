# Read by cpack before it packages: a Debian package's Depends come from dpkg-shlibdeps, which is only run
# on the files that `file` recognises as ELF. Where either is missing, stop instead of writing a package that
# fails to start on a machine without the libraries.
cmake_policy(SET CMP0109 NEW) # a program is a file that can be run
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool dpkg-shlibdeps file)
    find_program(PACKAGE_TOOL_${tool} ${tool} NO_CACHE)
    if(NOT PACKAGE_TOOL_${tool})
      message(FATAL_ERROR "cpack needs `${tool}` to work out the package's dependencies: install the Debian package "
                          "`dpkg-dev` (dpkg-shlibdeps) and `file`.")
    endif()
  endforeach()
endif()
