# Files compiled in batches: a batch is a file of the build folder that includes several
# of a target's source files and is compiled as one. CMake's own unity build writes each
# source's absolute path into its batch; these name the sources from the top of the tree
# (found through the include path), so the objects of a second checkout of the same tree
# come out of the compiler cache.
#
#   tikora_batches(target SIZE n)   the target's .cpp files in order, n to a batch
#   tikora_batches(target GROUPS)   each file in the batch its BATCH_GROUP property names;
#                                   a file without one is compiled alone
# A file with SKIP_UNITY_BUILD_INCLUSION set is compiled alone.
function(tikora_batches target)
  cmake_parse_arguments(ARG "GROUPS" "SIZE" "" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/batches/${target}")
  set(kept)
  set(names)
  set(count 0)
  set(number 0)
  foreach(source ${sources})
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(group "")
    if(path MATCHES "\\.cpp$")
      get_source_file_property(alone "${path}" SKIP_UNITY_BUILD_INCLUSION)
      if(NOT alone)
        if(ARG_GROUPS)
          get_source_file_property(group "${path}" BATCH_GROUP)
          if(NOT group)
            set(group "")
          endif()
        else()
          set(group "${number}")
          math(EXPR count "${count} + 1")
          if(count EQUAL ARG_SIZE)
            set(count 0)
            math(EXPR number "${number} + 1")
          endif()
        endif()
      endif()
    endif()
    if(group STREQUAL "")
      list(APPEND kept "${source}")
    else()
      file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
      if(NOT DEFINED "batch_${group}")
        set("batch_${group}" "/* A batch of ${target}'s files, written by the build (cmake/batches.cmake). */\n")
        list(APPEND names "${group}")
      endif()
      string(APPEND "batch_${group}" "#include \"${relative}\"\n")
    endif()
  endforeach()
  # A batch of an earlier configure that is no longer one goes (scripts/check-alone reads
  # the folder).
  file(GLOB written "${folder}/*.cpp")
  foreach(file ${written})
    get_filename_component(group "${file}" NAME_WE)
    if(NOT group IN_LIST names)
      file(REMOVE "${file}")
    endif()
  endforeach()
  foreach(group ${names})
    # Written only when it changed, so a configure rebuilds nothing it need not.
    file(CONFIGURE OUTPUT "${folder}/${group}.cpp" CONTENT "${batch_${group}}" @ONLY)
    list(APPEND kept "${folder}/${group}.cpp")
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
endfunction()
