# The pictures of the program's tools: the drawings data/icons/tools/QXIDM_<id>.svg (and <id>.svg
# for tools named otherwise), rendered at build time into the picture resources of the data
# folder (data/resources/<id + 1000>.ico), which a tool loads by its id.
add_executable(qxtoolicons ${CMAKE_CURRENT_LIST_DIR}/icons/MakeToolIcons.cpp)
target_link_libraries(qxtoolicons PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(qxtoolicons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/buildtools)

file(GLOB _qx_tool_drawings CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/icons/tools/*.svg)
set(_qx_tool_pictures)
foreach(drawing IN LISTS _qx_tool_drawings)
  get_filename_component(stem ${drawing} NAME_WE)
  string(REGEX REPLACE "^QXIDM_" "" id ${stem})
  if(NOT id MATCHES "^[0-9]+$")
    message(FATAL_ERROR "The tool drawing ${drawing} is not named by a tool id")
  endif()
  math(EXPR resource "${id} + 1000")
  set(picture ${CMAKE_BINARY_DIR}/bin/data/resources/${resource}.ico)
  add_custom_command(
    OUTPUT ${picture}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/data/resources
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:qxtoolicons> ${drawing} ${picture}
    DEPENDS ${drawing} qxtoolicons
    VERBATIM)
  list(APPEND _qx_tool_pictures ${picture})
endforeach()
add_custom_target(qx_tool_icons ALL DEPENDS ${_qx_tool_pictures})
# The data folder of the build holds them with the other files the program ships.
add_dependencies(qx_data qx_tool_icons)
