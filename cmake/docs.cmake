# The API reference: `cmake --build build --target docs` runs Doxygen over the
# toolkit's installed headers and the guide (docs/guide/), into build/docs/html.
# Doxygen's warnings go to build/docs/warnings.txt; the docs_warnings test
# makes the reference again and wants that file empty.

find_program(DOXYGEN_EXECUTABLE doxygen)

set(DOCS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/docs)
set(DOCS_INPUT_LIST ${CMAKE_SOURCE_DIR}/docs/guide ${CMAKE_SOURCE_DIR}/zentrova_toolkit.h)
foreach(folder ${TOOLKIT_FOLDERS})
  list(APPEND DOCS_INPUT_LIST ${CMAKE_SOURCE_DIR}/${folder})
endforeach()
list(JOIN DOCS_INPUT_LIST " " DOCS_INPUT)
configure_file(${CMAKE_SOURCE_DIR}/docs/reference/Doxyfile.in ${DOCS_OUTPUT_DIR}/Doxyfile @ONLY)

if(DOXYGEN_EXECUTABLE)
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DOCS_OUTPUT_DIR}
    COMMAND ${DOXYGEN_EXECUTABLE} ${DOCS_OUTPUT_DIR}/Doxyfile
    COMMAND ${CMAKE_COMMAND} -E echo "API reference: ${DOCS_OUTPUT_DIR}/html/index.html"
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Making the API reference with Doxygen"
    VERBATIM)
else()
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E echo "doxygen is not installed (Debian package doxygen)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()

# The reference made as the docs target makes it, with no warning from Doxygen.
if(ZENTROVA_TESTS)
  add_test(NAME docs_warnings
           COMMAND sh ${CMAKE_SOURCE_DIR}/tests/docs/doxygen_warnings.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(docs_warnings PROPERTIES TIMEOUT 300)
endif()
