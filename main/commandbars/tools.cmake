# Tools, bands and the tool-id pool over the command-bar control, and the tool check's hooks.
target_sources(qxm_commandbars PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QXToolbar.cpp ${CMAKE_CURRENT_LIST_DIR}/QXToolbar.h
  ${CMAKE_CURRENT_LIST_DIR}/QXToolbarBand.cpp ${CMAKE_CURRENT_LIST_DIR}/QXToolbarBand.h
  ${CMAKE_CURRENT_LIST_DIR}/QXToolbarBands.cpp ${CMAKE_CURRENT_LIST_DIR}/QXToolbarBands.h
  ${CMAKE_CURRENT_LIST_DIR}/QXToolbarTool.cpp ${CMAKE_CURRENT_LIST_DIR}/QXToolbarTool.h
  ${CMAKE_CURRENT_LIST_DIR}/QXToolbarTools.cpp ${CMAKE_CURRENT_LIST_DIR}/QXToolbarTools.h
  ${CMAKE_CURRENT_LIST_DIR}/ToolCheckHooks.cpp ${CMAKE_CURRENT_LIST_DIR}/ToolCheckHooks.h
  ${CMAKE_CURRENT_LIST_DIR}/ToolIdPool.cpp ${CMAKE_CURRENT_LIST_DIR}/ToolIdPool.h)
# The toolbar's extension tools (add-ins' tools).
target_sources(qxm_commandbars PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QXToolBarExtension.cpp ${CMAKE_CURRENT_LIST_DIR}/QXToolBarExtension.h
  ${CMAKE_CURRENT_LIST_DIR}/QXToolBarExtensions.cpp ${CMAKE_CURRENT_LIST_DIR}/QXToolBarExtensions.h)
