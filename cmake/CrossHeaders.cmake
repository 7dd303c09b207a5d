# Header-only libraries for cross builds. The host's /usr/include cannot be put on a cross
# compiler's path (its C library headers would shadow the target's), so only the folders of
# CLI11, stb and GoogleTest's sources are reached, through links in the build tree.
set(_trivert_host_headers ${PROJECT_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${_trivert_host_headers})
foreach(_dir CLI stb)
  if(NOT EXISTS ${_trivert_host_headers}/${_dir})
    file(CREATE_LINK /usr/include/${_dir} ${_trivert_host_headers}/${_dir} SYMBOLIC)
  endif()
endforeach()

add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${_trivert_host_headers})
# Debian's libstb is a host library; the target gets stb_image and stb_image_write compiled
# from their headers.
set(_trivert_stb_source ${_trivert_host_headers}/stb_image_impl.c)
file(WRITE ${_trivert_stb_source} "#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n"
  "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
add_library(trivert_stb_image STATIC ${_trivert_stb_source})
target_include_directories(trivert_stb_image SYSTEM PUBLIC ${_trivert_host_headers}/stb)
target_compile_options(trivert_stb_image PRIVATE -w)
add_library(PkgConfig::STB ALIAS trivert_stb_image)
