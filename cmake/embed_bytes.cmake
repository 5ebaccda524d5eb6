# cmake -DINPUT=file -DNAME=identifier -DOUTPUT=source.cpp -P embed_bytes.cmake
# Writes a C++ source defining guest_programs::NAME (the file's bytes) and
# NAME_size, as platform/dosbox/guest_programs.h declares them.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f], ){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(from "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new" "// Made by the build from ${from}: ${size} bytes.
#include \"platform/dosbox/guest_programs.h\"

namespace guest_programs {

const unsigned char ${NAME}[] = {
    ${bytes}};
const std::size_t ${NAME}_size = sizeof(${NAME});

} // namespace guest_programs
")
# An unchanged source is not rewritten, so nothing is compiled again.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
