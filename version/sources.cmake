# Sources of version/: VVersionInfo and the version block it reads.
#
# The program's version block is generated at build time from the project
# version: ProgramVersion.h is configured from it, a host tool encodes the
# block with the same encoder the reader validates against, and the resulting
# source goes into every program through an object library (object files on
# the link line are always kept, unlike unreferenced archive members).

foreach(part MAJOR MINOR PATCH)
  set(QB_VERSION_${part} "${PROJECT_VERSION_${part}}")
  if(QB_VERSION_${part} STREQUAL "")
    set(QB_VERSION_${part} 0)
  endif()
endforeach()
set(QB_VERSION_BUILD "${PROJECT_VERSION_TWEAK}")
if(QB_VERSION_BUILD STREQUAL "")
  set(QB_VERSION_BUILD 0)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/ProgramVersion.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/version/ProgramVersion.h @ONLY)

list(APPEND QB_CORE_SOURCES
  version/VersionBlock.cpp
  version/ProgramBlock.cpp
  version/vversioninfo.cpp
)

add_executable(quillbox_versiongen
  version/versiongen.cpp
  version/VersionBlock.cpp
  version/ProgramBlock.cpp
)
target_include_directories(quillbox_versiongen PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})

set(QB_VERSION_BLOCK_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/version/VersionBlockData.cpp)
add_custom_command(
  OUTPUT ${QB_VERSION_BLOCK_SOURCE}
  COMMAND quillbox_versiongen ${QB_VERSION_BLOCK_SOURCE}
  DEPENDS quillbox_versiongen
  COMMENT "Generating the version block"
  VERBATIM)
add_library(quillbox_version_block OBJECT ${QB_VERSION_BLOCK_SOURCE})

list(APPEND QB_PROGRAM_SOURCES $<TARGET_OBJECTS:quillbox_version_block>)
