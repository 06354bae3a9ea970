include(GoogleTest)

# Test programs built and run in the Windows cross-build (under Wine): every one that needs
# neither Qt nor the loopback simulator (Linux-only, run in-process by the AFIP tests), nor
# fork (test_app_ingreso runs each case in a forked child). A case that cannot hold on Windows
# is skipped there with its reason (tests/support/plataforma.h). A plain variable, so that an
# existing build folder follows the list.
set(IXO_PRUEBAS_WINDOWS
    test_common test_json test_dbplatform data_dbdll_test esquema_test esquema_proveedor_test servicios_test
    afip_tablas_test afip_excepcion_test test_acceso test_app_arranque app_consulta_test)

# add_ixo_test(<name> LABEL <subsystem> SOURCES <files...> [LIBS <targets...>])
# One executable per call; every case is registered with CTest under the subsystem label.
# gtest_discover_tests passes one environment variable reliably (a list gets split into
# property names), so tests get only IXO_TEST_TMP; widget tests pick the offscreen platform
# themselves (tests/ui/common/ui_test_support.cpp).
function(add_ixo_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ixo_testsupport GTest::gtest GTest::gtest_main ${T_LIBS})
  if(CMAKE_CROSSCOMPILING)
    # Under Wine every start costs a second: one CTest entry per program, which runs all its
    # cases (gtest prints each). setenv/unsetenv come from a small shim on Windows, which comes
    # with the test support's precompiled header. Only the programs of IXO_PRUEBAS_WINDOWS are
    # built and run.
    if(WIN32)
      target_precompile_headers(${name} REUSE_FROM ixo_testsupport)
      target_compile_options(${name} PRIVATE -Winvalid-pch)
    endif()
    if(NOT name IN_LIST IXO_PRUEBAS_WINDOWS)
      set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
      return()
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" ENVIRONMENT "IXO_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp")
    return()
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${T_LABEL}" ENVIRONMENT "IXO_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp"
    DISCOVERY_TIMEOUT 60)
endfunction()
