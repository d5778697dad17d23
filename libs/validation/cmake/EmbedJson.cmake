# cmake -DINPUT=<file.json> -DOUTPUT=<file.cpp> -P EmbedJson.cmake
# Writes a source defining tulpor::validation::detail::records_json() as the bytes of INPUT.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <string_view>\n\n"
  "namespace tulpor::validation::detail {\n"
  "namespace {\n"
  "constexpr char kRecordsJson[] = {${bytes}};\n"
  "}  // namespace\n\n"
  "std::string_view records_json() { return {kRecordsJson, ${size}}; }\n\n"
  "}  // namespace tulpor::validation::detail\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
