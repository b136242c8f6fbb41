include(CTest)
include(GoogleTest)

# Real-world captures and the NOAA cell live beside the repository; tests skip when absent.
set(FEROLUND_SHARED_DATA "${CMAKE_SOURCE_DIR}/../shared/data" CACHE PATH "Folder of shared test data")

set_property(GLOBAL PROPERTY FEROLUND_SANITIZE_TESTS "")
set_property(GLOBAL PROPERTY FEROLUND_THREAD_TESTS "")

# ferolund_add_test(NAME SOURCES a.cpp b.cpp LIBS x y [SANITIZE] [THREADS] [LABELS l1 l2] [TIMEOUT s])
#   SANITIZE: also built and run under AddressSanitizer + UndefinedBehaviorSanitizer in CI.
#   THREADS:  also built and run under ThreadSanitizer in CI.
#   Under AddressSanitizer every test binary checks for leaks at exit (tests/LeakCheck.cpp).
function(ferolund_add_test name)
  cmake_parse_arguments(T "SANITIZE;THREADS" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(FEROLUND_SANITIZE MATCHES "address")
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/LeakCheck.cpp)
    target_compile_definitions(${name} PRIVATE
      FEROLUND_LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/LeakSuppressions.supp")
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    FEROLUND_SHARED_DATA="${FEROLUND_SHARED_DATA}"
    FEROLUND_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    FEROLUND_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set(labels ${T_LABELS})
  if(T_SANITIZE)
    list(APPEND labels sanitize)
    set_property(GLOBAL APPEND PROPERTY FEROLUND_SANITIZE_TESTS ${name})
  endif()
  if(T_THREADS)
    list(APPEND labels threads)
    set_property(GLOBAL APPEND PROPERTY FEROLUND_THREAD_TESTS ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS)
  # List-valued properties (two labels, three environment variables) do not survive
  # gtest_discover_tests' PROPERTIES: the second item is taken for a property name. They are
  # set by a script that ctest reads after the discovered tests.
  set(props_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${props_file}
    "if(DEFINED ${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\" TIMEOUT ${T_TIMEOUT}\n"
    "    ENVIRONMENT \"FEROLUND_HEADLESS=1;QT_QPA_PLATFORM=offscreen;QT_ENABLE_HIGHDPI_SCALING=0\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props_file})
endfunction()

# Groups that CI builds on their own in the sanitizer trees.
function(ferolund_finish_test_groups)
  get_property(san GLOBAL PROPERTY FEROLUND_SANITIZE_TESTS)
  get_property(thr GLOBAL PROPERTY FEROLUND_THREAD_TESTS)
  add_custom_target(sanitize_tests)
  add_custom_target(thread_tests)
  if(san)
    add_dependencies(sanitize_tests ${san})
  endif()
  if(thr)
    add_dependencies(thread_tests ${thr})
  endif()
endfunction()

# ferolund_add_bench(NAME SOURCES ... LIBS ...)
function(ferolund_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    FEROLUND_SHARED_DATA="${FEROLUND_SHARED_DATA}"
    FEROLUND_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    FEROLUND_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
endfunction()
