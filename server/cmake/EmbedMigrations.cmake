# Build step (cmake -P): writes a C++ source holding every migration file as bytes.
#   -DFILES=<.sql files, separated by |> -DOUTPUT=<file.cpp>
# File names must be NNNN_name.sql; versions must be unique. FILES is separated by "|".
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" FILES "${FILES}")
set(body "")
set(entries "")
set(seen "")
foreach(file IN LISTS FILES)
  get_filename_component(fname "${file}" NAME)
  if(NOT fname MATCHES "^([0-9][0-9][0-9][0-9])_([a-z0-9_]+)\\.sql$")
    message(FATAL_ERROR "migration file name must be NNNN_name.sql (lower case): ${fname}")
  endif()
  set(version_text "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  math(EXPR version "${version_text}")
  if(version IN_LIST seen)
    message(FATAL_ERROR "two migrations share version ${version_text}")
  endif()
  list(APPEND seen ${version})
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_len)
  math(EXPR size "${hex_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(APPEND body "constexpr char kSql${version}[] = \"${escaped}\";\n")
  string(APPEND entries "    {${version}, \"${name}\", std::string_view(kSql${version}, ${size})},\n")
endforeach()
if(entries STREQUAL "")
  message(FATAL_ERROR "no migrations found")
endif()
set(text "// Generated from server/migrations/*.sql by EmbedMigrations.cmake; do not edit.
#include \"db/migrations.h\"

namespace tulpor::db {
namespace {
${body}
constexpr Migration kMigrations[] = {
${entries}};
}  // namespace

std::span<const Migration> embedded_migrations() { return kMigrations; }

}  // namespace tulpor::db
")
# Write only when changed, so an unchanged set does not rebuild the program.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
