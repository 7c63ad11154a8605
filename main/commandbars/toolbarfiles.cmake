# The toolbar files: building the command bars from the toolbar definition file and the menu
# extension files, loading and saving the user toolbar file.
target_sources(qxm_commandbars PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ToolbarFileLoad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ToolbarFileSave.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ToolbarFileXml.cpp ${CMAKE_CURRENT_LIST_DIR}/ToolbarFileXml.h)
