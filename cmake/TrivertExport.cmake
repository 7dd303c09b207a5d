# The CMake package of trivert-cli for other projects: installed under
# <libdir>/cmake/Trivert, and written into the build folder as well so that
# find_package(Trivert) works against a build without installing (Trivert_DIR=<build>).
include(CMakePackageConfigHelpers)
set(TRIVERT_CMAKE_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Trivert)

# Usable straight away when this project is added with add_subdirectory() or FetchContent.
include(${CMAKE_CURRENT_LIST_DIR}/TrivertMeshes.cmake)

write_basic_package_version_file(${PROJECT_BINARY_DIR}/TrivertConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)

# Installed: the function file sits beside the config file.
set(TRIVERT_MESHES_MODULE "\${CMAKE_CURRENT_LIST_DIR}/TrivertMeshes.cmake")
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TrivertConfig.cmake.in
  ${PROJECT_BINARY_DIR}/install/TrivertConfig.cmake
  INSTALL_DESTINATION ${TRIVERT_CMAKE_DESTINATION})
install(EXPORT TrivertTargets NAMESPACE Trivert:: DESTINATION ${TRIVERT_CMAKE_DESTINATION})
install(FILES ${PROJECT_BINARY_DIR}/install/TrivertConfig.cmake
              ${PROJECT_BINARY_DIR}/TrivertConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/TrivertMeshes.cmake
        DESTINATION ${TRIVERT_CMAKE_DESTINATION})

# Build tree: the function file is read from the source folder.
set(TRIVERT_MESHES_MODULE "${CMAKE_CURRENT_LIST_DIR}/TrivertMeshes.cmake")
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TrivertConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TrivertConfig.cmake
  INSTALL_DESTINATION ${PROJECT_BINARY_DIR} INSTALL_PREFIX ${PROJECT_BINARY_DIR})
export(EXPORT TrivertTargets NAMESPACE Trivert:: FILE ${PROJECT_BINARY_DIR}/TrivertTargets.cmake)
