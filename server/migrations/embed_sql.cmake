# Writes OUT, a C++ file holding every migration file of DIR as a text constant:
# NNNN_<dialect>.sql becomes {NNNN, "<dialect>", "<text>"} in version order.
file(GLOB files "${DIR}/*.sql")
list(SORT files)
set(body "")
foreach(f IN LISTS files)
  get_filename_component(name "${f}" NAME_WE)
  string(REGEX MATCH "^([0-9]+)_([a-z]+)$" ok "${name}")
  if(NOT ok)
    message(FATAL_ERROR "migration file ${f} is not named NNNN_<dialect>.sql")
  endif()
  math(EXPR version "${CMAKE_MATCH_1}")
  set(dialect "${CMAKE_MATCH_2}")
  file(READ "${f}" text)
  string(APPEND body "    {${version}, \"${dialect}\", R\"mtsql(${text})mtsql\"},\n")
endforeach()
set(content "// Made by server/migrations/embed_sql.cmake from server/migrations/*.sql; do not edit.
#include \"server/migrations.h\"

namespace server {

const std::vector<MigrationFile>& EmbeddedMigrationFiles() {
    static const std::vector<MigrationFile> kFiles = {
${body}    };
    return kFiles;
}

}  // namespace server
")
# Written only when it changes, so an unchanged schema rebuilds nothing.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/write_if_changed.cmake")
mt_write_if_changed("${OUT}" "${content}")
