# GoogleTest: Debian's libgtest-dev natively; built from Debian's googletest sources for Windows.
# Google Benchmark: Debian's libbenchmark-dev, native builds only.
if(ZORBAX_FUZZ)
  return()
endif()

if(CMAKE_CROSSCOMPILING)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
  find_package(benchmark QUIET)
endif()
