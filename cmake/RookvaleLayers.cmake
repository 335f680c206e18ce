# The layers of the editor and the direction between them.
#
# Every folder of the source tree becomes visible to the compiler only through
# a target: rookvale_layer(<target> <folder>) gives the folder an include root
# of its own in the build tree (build/include/<folder>/<folder> links to the
# folder) and puts that root into <target>'s public include directories.
# A source file therefore sees "<folder>/x.h" only when its target links the
# folder's target, directly or through a layer below: an include that points
# up the direction fails with "No such file or directory".
function(rookvale_layer target folder)
  set(root "${PROJECT_BINARY_DIR}/include/${folder}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  target_include_directories(${target} PUBLIC "${root}")
endfunction()

# rookvale_library(<target> <folder> LINKS <targets below>...): a static
# library of the .cpp files directly inside <folder>, seeing <folder> and the
# layers it links.
function(rookvale_library target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LINKS")
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
  add_library(${target} STATIC ${sources})
  rookvale_layer(${target} ${folder})
  if(arg_LINKS)
    target_link_libraries(${target} PUBLIC ${arg_LINKS})
  endif()
endfunction()
