# project_version: an interface library whose users include
# "project_version.h" for PROJECT_VERSION, refreshed at every build.
set(version_dir ${PROJECT_BINARY_DIR}/generated)
add_custom_target(project_version_header
  COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR} -DOUT=${version_dir}/project_version.h
          -DFALLBACK=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/write_version.cmake
  BYPRODUCTS ${version_dir}/project_version.h
  COMMENT "" VERBATIM)
add_library(project_version INTERFACE)
target_include_directories(project_version INTERFACE ${version_dir})
add_dependencies(project_version project_version_header)
