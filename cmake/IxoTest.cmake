include(GoogleTest)

# add_ixo_test(<name> LABEL <subsystem> SOURCES <files...> [LIBS <targets...>] [ENV <VAR=value...>])
# One executable per call; every case is registered with CTest under the subsystem label.
function(add_ixo_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ixo_testsupport GTest::gtest GTest::gtest_main ${T_LIBS})
  set(env "IXO_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp" "QT_QPA_PLATFORM=offscreen" ${T_ENV})
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${T_LABEL}" ENVIRONMENT "${env}"
    DISCOVERY_TIMEOUT 60)
endfunction()
