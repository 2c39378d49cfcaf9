# The codec's folders depend one way: codec/jpeg on none of the others nor
# the display, codec/containers on codec/jpeg only; codec/drivers on both.
# Run as: cmake -DSOURCE_DIR=<repo> -P codec_layers.cmake
set(rules "jpeg|codec/codec\\.h|codec/containers/|codec/drivers/|display/"
          "containers|codec/codec\\.h|codec/drivers/|display/")
set(failures "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(POP_FRONT parts folder)
  list(JOIN parts "|" banned)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/codec/${folder}/*.h" "${SOURCE_DIR}/codec/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${banned})")
    foreach(line IN LISTS includes)
      file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
      string(APPEND failures "  ${name}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "includes that climb out of their codec layer:\n${failures}")
endif()
