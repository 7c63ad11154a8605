# The docking system (panes, pane ids, layout and special panes) and the status bar.
target_sources(qxm_commandbars PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DockServices.cpp ${CMAKE_CURRENT_LIST_DIR}/DockServices.h
  ${CMAKE_CURRENT_LIST_DIR}/PaneForm.cpp ${CMAKE_CURRENT_LIST_DIR}/PaneForm.h
  ${CMAKE_CURRENT_LIST_DIR}/QXDockSystem.cpp ${CMAKE_CURRENT_LIST_DIR}/QXDockSystem.h
  ${CMAKE_CURRENT_LIST_DIR}/QXStatusBar.cpp ${CMAKE_CURRENT_LIST_DIR}/QXStatusBar.h)
