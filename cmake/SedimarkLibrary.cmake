# sedimark_refuse_main(<sources...>)
# Stops the configuration when a library source defines a main function:
# linked into a test program it would silently replace the test framework's
# main, and the tests would no longer run while CTest still reported success.
# Programs keep their main in a folder of their own (app/).
function(sedimark_refuse_main)
  foreach(source ${ARGN})
    file(STRINGS ${source} hits REGEX "(^|[^A-Za-z0-9_:.>])(int|auto|void)[ \t]+main[ \t]*\\(|^[ \t]*main[ \t]*\\(")
    if(hits)
      message(FATAL_ERROR "${source} defines main, but it belongs to a library: "
                          "move the program's main into a folder of its own, such as app/.")
    endif()
  endforeach()
endfunction()

# sedimark_library(<folder> DEPENDS PUBLIC <libs...> PRIVATE <libs...>)
# One static library per source folder, made of every .cpp in it and in its
# subfolders (a folder may group its concepts in subfolders). DEPENDS names
# only the libraries the folder's own files include: PUBLIC those its headers
# include, PRIVATE those only its sources include. scripts/check-layers.sh
# holds every include to this list.
function(sedimark_library folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  if(ARG_DEPENDS)
    list(GET ARG_DEPENDS 0 first)
    if(NOT first MATCHES "^(PUBLIC|PRIVATE)$")
      message(FATAL_ERROR "sedimark_library(${folder}): DEPENDS begins with PUBLIC or PRIVATE")
    endif()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  sedimark_refuse_main(${sources})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(sedimark_${folder} STATIC ${sources} ${headers})
  # Headers are included by their layer's folder name ("core/U_Ref.h").
  target_include_directories(sedimark_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(sedimark_${folder} ${ARG_DEPENDS})
endfunction()

# sedimark_tests(<folder> LIBS <libs...>)
# One GoogleTest executable per *_test.cpp file in the current folder, named
# <folder>_<file>, or <file> alone when the file already begins with
# "<folder>_" (e2e_change_test.cpp is e2e_change_test). Sets
# <folder>_test_targets in the caller to the executables it made.
function(sedimark_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(targets "")
  foreach(test_source ${tests})
    get_filename_component(name ${test_source} NAME_WE)
    if(name MATCHES "^${folder}_")
      set(target ${name})
    else()
      set(target ${folder}_${name})
    endif()
    list(APPEND targets ${target})
    add_executable(${target} ${test_source})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE
      SEDIMARK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      SEDIMARK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    # CTest's names are GoogleTest's own: a value-parameterised case is named
    # by its suite's name generator, never by its printed value (for a struct,
    # raw bytes that change from run to run).
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endforeach()
  set(${folder}_test_targets ${targets} PARENT_SCOPE)
endfunction()
