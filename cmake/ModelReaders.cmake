# The OBJ and glTF readers: Debian's single-header tinyobjloader (libtinyobjloader-dev),
# compiled into the core by importobj/TinyObjLoader.cpp, that reads the .mtl files, the
# header-only float parser fast_float (libfast-float-dev) that the OBJ parser reads numbers
# with, and the header-only JSON parser RapidJSON (rapidjson-dev) that the glTF reader parses
# with. Cross builds reach the host's
# headers through links in the build tree, as cmake/CrossHeaders.cmake does for its libraries
# (the host's /usr/include would shadow the target's C library).
set(_trivert_reader_headers tiny_obj_loader.h fast_float/fast_float.h rapidjson/document.h)
foreach(_header ${_trivert_reader_headers})
  if(NOT EXISTS /usr/include/${_header})
    message(FATAL_ERROR "/usr/include/${_header} is missing: run scripts/install-deps.sh")
  endif()
endforeach()

if(CMAKE_CROSSCOMPILING)
  set(_trivert_reader_links ${PROJECT_BINARY_DIR}/model-reader-headers)
  file(MAKE_DIRECTORY ${_trivert_reader_links})
  foreach(_entry tiny_obj_loader.h fast_float rapidjson)
    if(NOT EXISTS ${_trivert_reader_links}/${_entry})
      file(CREATE_LINK /usr/include/${_entry} ${_trivert_reader_links}/${_entry} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(trivert_core SYSTEM PRIVATE ${_trivert_reader_links})
endif()

# The library's own code is theirs: compiled without our warnings.
set_source_files_properties(${PROJECT_SOURCE_DIR}/importobj/TinyObjLoader.cpp DIRECTORY ${PROJECT_SOURCE_DIR}
                            PROPERTIES COMPILE_OPTIONS -w)
