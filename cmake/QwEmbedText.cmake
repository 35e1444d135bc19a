# Writes OUT: a C++ source whose function NAMESPACE::FUNCTION() gives the bytes of the file IN.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR bytes "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," hex "${hex}")
get_filename_component(name ${IN} NAME)
set(body "// Generated from ${name}; do not edit.\n#include <string_view>\n\nnamespace ${NAMESPACE} {\n\nnamespace {\nconst char kBytes[] = {${hex} 0};\n}  // namespace\n\nstd::string_view ${FUNCTION}() { return {kBytes, ${bytes}}; }\n\n}  // namespace ${NAMESPACE}\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
