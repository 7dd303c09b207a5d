# trivert_add_meshes(): converts a scene (3D Studio .3ds, Wavefront .obj or glTF 2.0 .gltf or
# .glb) during the build of the project that calls it.
#
#   trivert_add_meshes(TARGET <target> INPUT <scene.3ds|.obj|.gltf|.glb>
#                      [INCLUDE <file.h>] [ZEB <file.zeb>]
#                      [OUTPUT_DIR <dir>]
#                      [SWITCHES <scene.trivert>]
#                      [DEPENDS <files the scene reads beside itself>...]
#                      [OPTIONS <trivert-cli switches>...]
#                      [OPTIMIZE] [PREFIX <name>]
#                      [TEXTURES <dir>] [REPORT <file.json>])
#
# Runs `trivert-cli --switches SWITCHES OPTIONS --include INCLUDE INPUT` and the same with
# `--zeb ZEB` at build time. Each file comes from its own run on the scene as loaded, so the
# two hold the same meshes (within one run a second save would split the texture seams once
# more). The files are written again whenever the scene, the switches file, the options,
# trivert-cli or one of the DEPENDS files change: name there what the scene reads beside
# itself (an OBJ file's .mtl files, a .gltf file's buffers). Relative INPUT, SWITCHES and
# DEPENDS paths are read from the calling directory's source folder; relative INCLUDE and ZEB
# paths are placed in OUTPUT_DIR (default: trivert_meshes/<target> in the calling directory's
# build folder).
# OPTIONS take the switches of trivert-cli (--wrap, --no-wrap, --uvmap, --no-uvmap, --add,
# --skip with their selections); they are applied before the saves. SWITCHES names a switches
# file as the desktop application saves it beside the scene (scene.trivert); it is applied
# before OPTIONS, and a bad line in it fails the conversion with the file's name and the line.
# OPTIMIZE puts each object's faces and vertices in the order a GPU's vertex cache draws
# fastest (trivert-cli --optimize). PREFIX names the text in front of every name the include
# file defines (trivert-cli --prefix; upper-cased for its constants); without it the prefix
# is <target> followed by _ (characters outside [A-Za-z0-9_] made _), so that ship_meshes
# gives ship_meshes_CreateMeshesArray(), ship_meshes_Mesh[] and SHIP_MESHES_NUM_MESHES, and
# the include files of several targets go into one program. PREFIX "" keeps the names as
# they are.
# A scene without objects fails the conversion (trivert-cli writes nothing and reports it), so
# the build stops there.
#
# TEXTURES copies the pictures the written objects' materials name into <dir> (trivert-cli
# --textures: embedded images, or files beside the scene), under the names the generated files
# give them; a picture found nowhere is a warning in the build's output. REPORT writes
# trivert-cli's JSON report of the conversion (--report; its layout is described in
# report-format.md, with the schema report.schema.json installed beside it). Both come from
# the run that writes INCLUDE (ZEB when there is no INCLUDE), and relative paths are placed in
# OUTPUT_DIR. The pictures' names are known only once the scene is converted, so the build
# tracks them through the report: with TEXTURES and no REPORT, the report is written to
# <first output>.report.json. The pictures are converted again with the scene; name the
# pictures beside the scene in DEPENDS to have a change of one of them copied too. The folder
# is removed by the build's clean, and the target's TRIVERT_TEXTURES_DIRS property lists it
# (for install(DIRECTORY)).
#
# <target> is created as an INTERFACE library when it does not exist yet; linking to it puts
# OUTPUT_DIR on the include path and converts the scene first. An existing target gets the
# generated files as sources and OUTPUT_DIR as a private include directory. Call it in the
# directory that defines the target; several calls may feed one target.
#
# The include file defines its arrays and CreateMeshesArray() itself: include it from one
# C source file only (files of different prefixes may share one). It uses TRUE and FALSE,
# which that file defines first.

function(trivert_add_meshes)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "OPTIMIZE" "TARGET;INPUT;INCLUDE;ZEB;OUTPUT_DIR;SWITCHES;PREFIX;TEXTURES;REPORT"
                        "OPTIONS;DEPENDS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "trivert_add_meshes: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_TARGET OR NOT ARG_INPUT)
    message(FATAL_ERROR "trivert_add_meshes: TARGET and INPUT are required")
  endif()
  if(NOT ARG_INCLUDE AND NOT ARG_ZEB)
    message(FATAL_ERROR "trivert_add_meshes: give INCLUDE, ZEB or both")
  endif()
  if(NOT TARGET Trivert::trivert-cli)
    message(FATAL_ERROR "trivert_add_meshes: Trivert::trivert-cli is not defined; "
                        "call find_package(Trivert CONFIG REQUIRED) or add_subdirectory(trivert) first")
  endif()
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR "${CMAKE_CURRENT_BINARY_DIR}/trivert_meshes/${ARG_TARGET}")
  endif()
  get_filename_component(outdir "${ARG_OUTPUT_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  get_filename_component(input "${ARG_INPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(switches_args "")
  set(switches_file "")
  if(ARG_SWITCHES)
    get_filename_component(switches_file "${ARG_SWITCHES}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(switches_args --switches "${switches_file}")
  endif()
  # The save settings, a block of their own: --optimize, and the prefix of every name.
  set(save_args "")
  if(ARG_OPTIMIZE)
    list(APPEND save_args --optimize)
  endif()
  if(NOT DEFINED ARG_PREFIX AND NOT "PREFIX" IN_LIST ARG_KEYWORDS_MISSING_VALUES)
    string(MAKE_C_IDENTIFIER "${ARG_TARGET}_" ARG_PREFIX)
  endif()
  if(NOT ARG_PREFIX STREQUAL "")
    list(APPEND save_args --prefix "${ARG_PREFIX}")
  endif()

  set(side_files "")
  foreach(side IN LISTS ARG_DEPENDS)
    get_filename_component(side "${side}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND side_files "${side}")
  endforeach()

  set(outputs "")
  set(commands "")
  foreach(kind INCLUDE ZEB)
    if(ARG_${kind})
      get_filename_component(path "${ARG_${kind}}" ABSOLUTE BASE_DIR "${outdir}")
      get_filename_component(folder "${path}" DIRECTORY)
      file(MAKE_DIRECTORY "${folder}")
      string(TOLOWER "--${kind}" switch)
      list(APPEND commands COMMAND Trivert::trivert-cli ${switches_args} ${ARG_OPTIONS} ${save_args} ${switch} "${path}" "${input}")
      list(APPEND outputs "${path}")
    endif()
  endforeach()
  list(GET outputs 0 first)
  _trivert_textures_and_report("${outdir}" "${first}")

  # The options live in a file that changes only when they do, so that any generator
  # converts the scene again after an edit of the options alone.
  set(option_list ${switches_args} ${ARG_OPTIONS} ${save_args} ${extra_args})
  string(REPLACE ";" "\n" option_lines "${option_list}")
  set(stamp "${first}.options")
  file(CONFIGURE OUTPUT "${stamp}" CONTENT "${option_lines}\n" @ONLY)

  get_filename_component(input_name "${input}" NAME)
  add_custom_command(OUTPUT ${outputs}
    ${commands}
    DEPENDS "${input}" ${switches_file} ${side_files} "${stamp}" Trivert::trivert-cli
    COMMENT "Converting ${input_name} with trivert-cli"
    VERBATIM)

  if(NOT TARGET ${ARG_TARGET})
    add_library(${ARG_TARGET} INTERFACE)
  endif()
  get_target_property(type ${ARG_TARGET} TYPE)
  target_sources(${ARG_TARGET} PRIVATE ${outputs})
  if(textures_dir)
    set_property(TARGET ${ARG_TARGET} APPEND PROPERTY TRIVERT_TEXTURES_DIRS "${textures_dir}")
    set_property(DIRECTORY APPEND PROPERTY ADDITIONAL_CLEAN_FILES "${textures_dir}")
  endif()
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${ARG_TARGET} INTERFACE "${outdir}")
  else()
    target_include_directories(${ARG_TARGET} PRIVATE "${outdir}")
  endif()
endfunction()

# TEXTURES and REPORT of trivert_add_meshes(): adds --textures and --report to the first
# command in the caller's `commands`, the report to its `outputs`, and sets `extra_args` (for
# the options file) and `textures_dir` (empty without TEXTURES) there.
macro(_trivert_textures_and_report outdir first)
  set(extra_args "")
  set(textures_dir "")
  if(ARG_TEXTURES)
    get_filename_component(textures_dir "${ARG_TEXTURES}" ABSOLUTE BASE_DIR "${outdir}")
    list(APPEND extra_args --textures "${textures_dir}")
  endif()
  if(ARG_REPORT OR ARG_TEXTURES)
    set(report "${first}.report.json")
    if(ARG_REPORT)
      get_filename_component(report "${ARG_REPORT}" ABSOLUTE BASE_DIR "${outdir}")
      get_filename_component(report_folder "${report}" DIRECTORY)
      file(MAKE_DIRECTORY "${report_folder}")
    endif()
    list(APPEND extra_args --report "${report}")
    list(APPEND outputs "${report}")
    # The saves come last in the first command: put the new options in front of them.
    list(FIND commands "${first}" at)
    math(EXPR at "${at} - 1")
    list(INSERT commands ${at} ${extra_args})
  endif()
endmacro()
