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
  set(environment QT_QPA_PLATFORM=offscreen TERVANE_DEVICE_PAUSE_MS=0
                  TERVANE_BIN_DIR=${CMAKE_BINARY_DIR}/bin)
  if(TERVANE_SANITIZE)
    # A sanitized process is slow to start: run each executable once rather than once per test.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${environment}")
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABELS}"
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TERVANE_DEVICE_PAUSE_MS=0;TERVANE_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  # gtest_discover_tests hands on a list-valued property item by item, so the tests above get
  # only the first variable. Set the list again once the tests are known.
  set(env_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${env_script}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"QT_QPA_PLATFORM=offscreen;TERVANE_DEVICE_PAUSE_MS=0;TERVANE_BIN_DIR=${CMAKE_BINARY_DIR}/bin\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_script})
endfunction()

# tervane_add_qt_tests(PREFIX SOURCES a_test.cpp ... LIBS lib ...)
# One Qt Test executable per source file (each has its own QTEST_MAIN), labelled "gui", run
# offscreen.
function(tervane_add_qt_tests prefix)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(base ${source} NAME_WE)
    set(name ${prefix}_${base})
    add_executable(${name} ${source})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test tervane_options)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS gui
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TERVANE_DEVICE_PAUSE_MS=0;TERVANE_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  endforeach()
endfunction()
