# Compressed glTF geometry: Draco meshes (Debian's libdraco-dev) and meshopt buffer views
# (meshoptimizer). Each is optional: without it the build compiles the refusing body of
# importgltf/DracoDecode.cpp or MeshoptDecode.cpp, and such files are refused with the
# reason. Cross builds have no Draco (Debian ships it for the host only).
if(NOT CMAKE_CROSSCOMPILING)
  find_package(draco CONFIG QUIET)
endif()

# Draco's archive rather than its shared library, as with stb: one library fewer for the
# dynamic loader at every start of trivert-cli. Debian's archive also holds Draco's glTF
# transcoder, whose members carry their own copies of tinygltf and stb_image; the linker
# could take stb's functions from there instead of from libstb.a, or clash with our own
# tinygltf. The build uses a copy without those members, which the decoder never needs.
if(TARGET draco::draco_static)
  get_target_property(_trivert_draco_archive draco::draco_static IMPORTED_LOCATION_NONE)
  if(NOT _trivert_draco_archive)
    get_target_property(_trivert_draco_archive draco::draco_static LOCATION)
  endif()
  set(_trivert_draco_copy ${PROJECT_BINARY_DIR}/draco/libtrivert_draco.a)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/draco)
  if(NOT EXISTS ${_trivert_draco_copy} OR ${_trivert_draco_archive} IS_NEWER_THAN ${_trivert_draco_copy})
    execute_process(
      COMMAND sh -c "'${CMAKE_NM}' -A '${_trivert_draco_archive}' 2>/dev/null | grep -E 'stbi|tinygltf' | cut -d: -f2 | sort -u"
      OUTPUT_VARIABLE _trivert_draco_gltf_members OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" _trivert_draco_gltf_members "${_trivert_draco_gltf_members}")
    file(COPY_FILE ${_trivert_draco_archive} ${_trivert_draco_copy}.tmp)
    if(_trivert_draco_gltf_members)
      execute_process(COMMAND ${CMAKE_AR} d ${_trivert_draco_copy}.tmp ${_trivert_draco_gltf_members}
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
    file(RENAME ${_trivert_draco_copy}.tmp ${_trivert_draco_copy})
  endif()
  add_library(trivert_draco STATIC IMPORTED)
  set_target_properties(trivert_draco PROPERTIES IMPORTED_LOCATION ${_trivert_draco_copy}
                        INTERFACE_INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:draco::draco_static,INTERFACE_INCLUDE_DIRECTORIES>")
  target_link_libraries(trivert_core PRIVATE trivert_draco)
  target_compile_definitions(trivert_core PUBLIC TRIVERT_HAVE_DRACO)
else()
  message(STATUS "Draco not found: this build refuses KHR_draco_mesh_compression")
endif()

# meshoptimizer's decoders and vertex cache optimiser compiled from Debian's source package (scripts/fetch-sources.sh
# unpacks it into deps-src/): Debian ships the library as a shared one only, which the static
# trivert-cli cannot link, and the cross builds have none at all. Without the source the
# build refuses EXT_meshopt_compression and --optimize leaves the order as it is.
set(TRIVERT_MESHOPT_SOURCE "${PROJECT_SOURCE_DIR}/deps-src/meshoptimizer/src" CACHE PATH
    "meshoptimizer's src folder (scripts/fetch-sources.sh)")
if(EXISTS "${TRIVERT_MESHOPT_SOURCE}/vertexcodec.cpp")
  add_library(trivert_meshopt STATIC
    ${TRIVERT_MESHOPT_SOURCE}/vertexcodec.cpp ${TRIVERT_MESHOPT_SOURCE}/indexcodec.cpp
    ${TRIVERT_MESHOPT_SOURCE}/vertexfilter.cpp
    # The vertex cache and fetch order of --optimize, and the cache's measurement.
    ${TRIVERT_MESHOPT_SOURCE}/vcacheoptimizer.cpp ${TRIVERT_MESHOPT_SOURCE}/vfetchoptimizer.cpp
    ${TRIVERT_MESHOPT_SOURCE}/vcacheanalyzer.cpp
    # Its working memory comes from the objects' scratch blocks (geometry/VertexCacheOrder.cpp).
    ${TRIVERT_MESHOPT_SOURCE}/allocator.cpp)
  target_include_directories(trivert_meshopt SYSTEM PUBLIC ${TRIVERT_MESHOPT_SOURCE})
  target_compile_options(trivert_meshopt PRIVATE -w)  # the library's code is its own
  set_target_properties(trivert_meshopt PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(trivert_core PUBLIC trivert_meshopt)
  target_compile_definitions(trivert_core PUBLIC TRIVERT_HAVE_MESHOPT)
else()
  message(STATUS "meshoptimizer's source not found (scripts/fetch-sources.sh): this build refuses EXT_meshopt_compression and does not reorder for --optimize")
endif()
