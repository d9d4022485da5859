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

# The official NF-e schemas the tests validate against. The cache path ZAVO_NFE_SCHEMAS_DIR names
# the folder; left empty (or naming no schema folder, as an older default may), the folder is
# found at ../shared/schemas/nfe beside the source tree, or two levels up for a git worktree.
# The result, ZAVO_NFE_SCHEMAS_RESOLVED, reaches the code through zavo_test_support_nfe only
# (PastaEsquemasNFe(), where the environment variable ZAVO_NFE_SCHEMAS overrides it at run time).
# When no folder holds the schemas, the path stays named so that skipped tests can say where
# they looked.
set(ZAVO_NFE_SCHEMAS_DIR "" CACHE PATH
    "Folder of the official NF-e XSD files for the tests (empty: ../shared/schemas/nfe beside the source tree or two levels up)")
set(ZAVO_NFE_SCHEMAS_RESOLVED "")
foreach(candidata "${ZAVO_NFE_SCHEMAS_DIR}" "${PROJECT_SOURCE_DIR}/../shared/schemas/nfe"
                  "${PROJECT_SOURCE_DIR}/../../shared/schemas/nfe")
  if(candidata AND EXISTS "${candidata}/nfe_v4.00.xsd")
    get_filename_component(ZAVO_NFE_SCHEMAS_RESOLVED "${candidata}" ABSOLUTE)
    break()
  endif()
endforeach()
if(ZAVO_NFE_SCHEMAS_DIR AND ZAVO_NFE_SCHEMAS_RESOLVED AND NOT EXISTS "${ZAVO_NFE_SCHEMAS_DIR}/nfe_v4.00.xsd")
  message(STATUS "ZAVO_NFE_SCHEMAS_DIR (${ZAVO_NFE_SCHEMAS_DIR}) holds no nfe_v4.00.xsd: using ${ZAVO_NFE_SCHEMAS_RESOLVED}")
endif()
if(NOT ZAVO_NFE_SCHEMAS_RESOLVED)
  if(ZAVO_NFE_SCHEMAS_DIR)
    get_filename_component(ZAVO_NFE_SCHEMAS_RESOLVED "${ZAVO_NFE_SCHEMAS_DIR}" ABSOLUTE)
  else()
    get_filename_component(ZAVO_NFE_SCHEMAS_RESOLVED "${PROJECT_SOURCE_DIR}/../shared/schemas/nfe" ABSOLUTE)
  endif()
  message(STATUS "NF-e schemas not found (${ZAVO_NFE_SCHEMAS_RESOLVED}): the schema tests will be skipped")
endif()
