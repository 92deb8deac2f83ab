# wl_game_names(<target>)
# Declares every game variable and script that a target's sources name, once for the target:
# its sources are scanned for variable markers (TSL_VAR(hp, maxHp)) and script definitions
# (TSL_SCRIPT(PlayerHurt, ...)), and "GameNames.h" (declarations) and GameNames.cpp (the
# definitions) are written beside the build. Files are only rewritten when the names change,
# so editing a body rebuilds nothing else. Call it once the target has all its sources.
function(wl_game_names target)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_names)
  set(scanned)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
    if(NOT path MATCHES "^${CMAKE_BINARY_DIR}/")
      list(APPEND scanned ${path})
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${out_dir})
  string(REPLACE ";" "|" scanned_arg "${scanned}")
  add_custom_command(
    OUTPUT ${out_dir}/names.stamp
    BYPRODUCTS ${out_dir}/GameNames.h ${out_dir}/GameNames.cpp
    COMMAND ${CMAKE_COMMAND} "-DSOURCES=${scanned_arg}" -DOUT_DIR=${out_dir}
            -P ${PROJECT_SOURCE_DIR}/cmake/GenerateGameNames.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${out_dir}/names.stamp
    DEPENDS ${scanned} ${PROJECT_SOURCE_DIR}/cmake/GenerateGameNames.cmake
    COMMENT "Declaring the game names of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out_dir}/GameNames.cpp ${out_dir}/names.stamp)
  target_include_directories(${target} PRIVATE ${out_dir})
endfunction()
