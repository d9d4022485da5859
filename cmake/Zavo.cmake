# Shared helpers for the libraries and test executables of Zavo.

include(GoogleTest)

# Precompiled header with the Qt Core headers every library uses.
set(ZAVO_PCH_CORE <QString> <QStringList> <QByteArray> <QDateTime> <QList> <QHash> <QVariant>)

# zavo_library(<target> [PCH] SOURCES ...)
# A static library whose headers are included as "folder/File.h" from the source root.
function(zavo_library target)
  cmake_parse_arguments(ARG "PCH" "" "SOURCES" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_PCH)
    target_precompile_headers(${target} PRIVATE ${ZAVO_PCH_CORE})
  endif()
endfunction()

# zavo_test(<target> [GUI] [OWN_MAIN] [FIXTURE <name> <gtest filter>] SOURCES ... LIBS ...)
# One GoogleTest executable per library; each test case becomes a ctest test.
# GUI links a main() with a QApplication (offscreen), otherwise a QCoreApplication.
# FIXTURE: the test cases matching the filter (e.g. "Servidor*") require the ctest fixture
# <name> (e.g. firebird_server, tests/support/CMakeLists.txt); the others do not wait for it.
function(zavo_test target)
  cmake_parse_arguments(ARG "GUI;OWN_MAIN" "" "SOURCES;LIBS;FIXTURE" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} zavo_test_support GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    if(ARG_GUI)
      target_link_libraries(${target} PRIVATE zavo_test_main_gui)
    else()
      target_link_libraries(${target} PRIVATE zavo_test_main)
    endif()
  endif()
  target_compile_definitions(${target} PRIVATE
    ZAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZAVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(ARG_FIXTURE)
    list(GET ARG_FIXTURE 0 fixture)
    list(GET ARG_FIXTURE 1 filtro)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      NO_PRETTY_VALUES
      TEST_FILTER "-${filtro}"
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      NO_PRETTY_VALUES
      TEST_FILTER "${filtro}"
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" FIXTURES_REQUIRED ${fixture})
  else()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
