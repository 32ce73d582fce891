# Our own code builds without warnings; third-party headers come in as system includes.
function(kavaroo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(KAVAROO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Every source file of a folder, so that adding a file needs no CMake change.
function(kavaroo_sources out_var)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${ARGN})
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()
