# tervane_add_test(NAME SOURCES a.cpp ... LIBS lib ... [LABELS core|gui|integration ...])
# A GoogleTest executable whose tests CTest lists one by one. Tests labelled "core" also run in
# the sanitizer build.
function(tervane_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
                                        tervane_options)
  if(NOT ARG_LABELS)
    set(ARG_LABELS core)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABELS}"
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TERVANE_DEVICE_PAUSE_MS=0;TERVANE_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()
