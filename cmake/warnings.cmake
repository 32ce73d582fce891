# Our own code builds without warnings; third-party headers come in as system includes.
function(kavaroo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(KAVAROO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Every subfolder of the calling folder that has a CMakeLists.txt (the benchmarks' and the
# fuzz targets' topics), so that adding a topic needs no CMake change above it.
macro(kavaroo_add_topic_folders)
  file(GLOB _kavaroo_topics LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_kavaroo_topic ${_kavaroo_topics})
    if(IS_DIRECTORY ${_kavaroo_topic} AND EXISTS ${_kavaroo_topic}/CMakeLists.txt)
      add_subdirectory(${_kavaroo_topic})
    endif()
  endforeach()
endmacro()

# Every source file of a folder, so that adding a file needs no CMake change.
function(kavaroo_sources out_var)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${ARGN})
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()
