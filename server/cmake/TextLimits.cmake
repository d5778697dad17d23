# packages/schemas/src/records/text-limits.json becomes the constexprs of api/text_limits.h.
# Used by the server's build and by the fuzz targets' own builds.
#   tulpor_generate_text_limits(<limits.json> <api/text_limits.h.in> <output header>)
function(tulpor_generate_text_limits json template output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${json})
  file(READ ${json} text)
  foreach(kind name_part full_name phone email address code title note long_text document search
               tag tags list_items)
    string(JSON limit GET "${text}" ${kind})
    if(NOT limit MATCHES "^[1-9][0-9]*$" OR limit GREATER 100000)
      message(FATAL_ERROR "${kind} of ${json} must be a whole number up to 100000")
    endif()
    string(TOUPPER ${kind} upper)
    set(TULPOR_TEXT_LIMIT_${upper} ${limit})
  endforeach()
  configure_file(${template} ${output} @ONLY)
endfunction()
