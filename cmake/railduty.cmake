# railduty_library(NAME SOURCES ... [HEADERS ...] DEPS ...): a library of the tree. Libraries are
# shared: content names classes that no code references, and their registrations must still be
# linked in, which a static archive would drop. Registrations stand in headers; HEADERS lists the
# library's headers, and a generated translation unit includes each of them that registers a type,
# so a header that no source file includes still registers its types.
function(railduty_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;DEPS" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(ARG_HEADERS)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_headers.txt)
    set(unit ${CMAKE_CURRENT_BINARY_DIR}/${name}_registrations.cpp)
    list(JOIN ARG_HEADERS "\n" header_lines)
    file(CONFIGURE OUTPUT ${list_file} CONTENT "${header_lines}\n")
    add_custom_command(
      OUTPUT ${unit}
      COMMAND ${CMAKE_COMMAND} -DHEADERS_FILE=${list_file} -DOUTPUT=${unit} -DROOT=${PROJECT_SOURCE_DIR}
              -P ${PROJECT_SOURCE_DIR}/cmake/registrations.cmake
      DEPENDS ${ARG_HEADERS} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/registrations.cmake
      COMMENT "Collecting the registering headers of ${name}"
      VERBATIM)
    list(APPEND sources ${unit})
  endif()
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# railduty_test(NAME SOURCES ... DEPS ...): a GoogleTest executable registered with CTest. Tests run
# from the repository root so that content/ and tests/fixtures/ resolve; their main
# (tests/support/test_main.cpp) gives each process its own home, data and settings folders.
function(railduty_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} railduty_test_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  include(GoogleTest)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "RAILDUTY_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# railduty_bench(NAME SOURCES ... DEPS ...): a Google Benchmark executable.
function(railduty_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# Adds every subdirectory of the current one that has a CMakeLists.txt, in name order, so that
# subsystems can be added without editing their parent.
macro(railduty_add_subdirectories)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child ${_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# The shared libraries defined in `directory` and below it.
function(railduty_collect_libraries directory out)
  set(found)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    railduty_collect_libraries(${child} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
