# The core tests that need no particular system, listed once: the Linux suite runs them natively and the Windows
# suite under Wine, so a test added here runs on both.
set(PORTABLE_CORE_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/SerialNumberTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NumberPictureTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowPlacementTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ErrorBoxTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpokenSerialTest.cpp)
