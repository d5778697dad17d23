# tulpor_embed_text(<out-var> <input> <namespace> <function> <comment>): a build step that compiles
# the bytes of <input> into a generated source defining `std::string_view <namespace>::<function>()`;
# <out-var> receives the source's path, to list among a target's sources. Reruns when <input> changes.
function(tulpor_embed_text out_var input namespace function comment)
  get_filename_component(name "${input}" NAME_WE)
  set(output ${CMAKE_BINARY_DIR}/generated/${name}_${function}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DNAMESPACE=${namespace}
            -DFUNCTION=${function} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedText.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/EmbedText.cmake
    COMMENT "${comment}"
    VERBATIM)
  set(${out_var} ${output} PARENT_SCOPE)
endfunction()
