# The program's resources: icon, manifest, version, the carried files and the
# message dialog's strings.
#
# n5_add_program_resources(<target>)
#   Compiles them into <target>; called where the target is defined, since the
#   carried driver package's rebuild rule must sit beside it.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/driver/CarriedDriverPackage.cmake)

function(n5_add_program_resources target)
  set(dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  n5_carried_file(cp210x_library "CP210xManufacturing.dll" DEFAULT "$<TARGET_FILE:CP210xManufacturing>")
  set(N5_RC_ICON "${dir}/flash_N5_vavede.ico")
  set(N5_RC_MANIFEST "${dir}/flash_N5_vavede.manifest")
  set(N5_RC_CP210X "${cp210x_library}")
  set(N5_RC_INCLUDES "#include \"${dir}/dialog_strings.rc\"\n")

  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  configure_file(${dir}/flash_N5_vavede.rc.in ${out}.rc.tmpl @ONLY)
  file(GENERATE OUTPUT ${out}.rc INPUT ${out}.rc.tmpl)
  target_sources(${target} PRIVATE ${out}.rc)
  # windres records no dependencies of its own: the stamp carries them to the object.
  set(depends "${N5_RC_ICON};${N5_RC_MANIFEST};${dir}/dialog_strings.rc")
  if(cp210x_library MATCHES "TARGET_FILE")
    list(APPEND depends CP210xManufacturing)
  else()
    list(APPEND depends ${cp210x_library})
  endif()
  add_custom_command(OUTPUT ${out}.stamp COMMAND ${CMAKE_COMMAND} -E touch ${out}.stamp DEPENDS ${depends} VERBATIM)
  set_source_files_properties(${out}.rc PROPERTIES OBJECT_DEPENDS ${out}.stamp)
  target_sources(${target} PRIVATE ${out}.stamp)
  n5_add_driver_package_resources(${target})
endfunction()
