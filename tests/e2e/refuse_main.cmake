# Script of the test BuildRefusesMainInALibrary: a source without main
# passes the check, one with main stops it.
include(${LIBRARY_CMAKE})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/without_main.cpp "// the main file of the analysis\nint mainValue(int domain) { return domain; }\n")
file(WRITE ${WORK}/with_main.cpp "#include <cstdio>\n\nint main(int argc, char** argv)\n{\n    return 0;\n}\n")
sedimark_refuse_main(${WORK}/without_main.cpp)
sedimark_refuse_main(${WORK}/with_main.cpp)
