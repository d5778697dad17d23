# Build step (cmake -P): writes a C++ source holding every migration file of both engines as bytes.
#   -DFILES=<SQLite .sql files> -DPG_FILES=<PostgreSQL .sql files> -DOUTPUT=<file.cpp>
# File names must be NNNN_name.sql; versions must be unique per engine. Lists are separated by "|".
cmake_minimum_required(VERSION 3.25)

# Appends to `body` the byte arrays of `files` and sets `<out_entries>` to their table rows.
function(embed_list prefix files out_entries)
  string(REPLACE "|" ";" files "${files}")
  set(entries "")
  set(seen "")
  foreach(file IN LISTS files)
    get_filename_component(fname "${file}" NAME)
    if(NOT fname MATCHES "^([0-9][0-9][0-9][0-9])_([a-z0-9_]+)\\.sql$")
      message(FATAL_ERROR "migration file name must be NNNN_name.sql (lower case): ${file}")
    endif()
    set(version_text "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    math(EXPR version "${version_text}")
    if(version IN_LIST seen)
      message(FATAL_ERROR "two migrations share version ${version_text}: ${file}")
    endif()
    list(APPEND seen ${version})
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" hex_len)
    math(EXPR size "${hex_len} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
    string(APPEND body "constexpr char k${prefix}${version}[] = \"${escaped}\";\n")
    string(APPEND entries
           "    {${version}, \"${name}\", std::string_view(k${prefix}${version}, ${size})},\n")
  endforeach()
  if(entries STREQUAL "")
    message(FATAL_ERROR "no ${prefix} migrations found")
  endif()
  set(body "${body}" PARENT_SCOPE)
  set(${out_entries} "${entries}" PARENT_SCOPE)
endfunction()

set(body "")
embed_list(Sqlite "${FILES}" sqlite_entries)
embed_list(Postgres "${PG_FILES}" postgres_entries)
set(text "// Generated from server/migrations/*.sql and server/migrations/postgresql/*.sql by
// EmbedMigrations.cmake; do not edit.
#include \"db/migrations.h\"

namespace tulpor::db {
namespace {
${body}
constexpr Migration kSqliteMigrations[] = {
${sqlite_entries}};
constexpr Migration kPostgresMigrations[] = {
${postgres_entries}};
}  // namespace

std::span<const Migration> embedded_migrations(Engine engine) {
  if (engine == Engine::Postgres)
    return kPostgresMigrations;
  return kSqliteMigrations;
}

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
