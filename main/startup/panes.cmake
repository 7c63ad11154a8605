# The special panes, the selection refresh, closing windows, window lookups and the main
# caption, the product fonts, the browsers' item actions and the pane forms' seam.
target_sources(qxmain PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BrowserActions.cpp ${CMAKE_CURRENT_LIST_DIR}/BrowserActions.h
  ${CMAKE_CURRENT_LIST_DIR}/BrowserWindows.cpp ${CMAKE_CURRENT_LIST_DIR}/BrowserWindows.h
  ${CMAKE_CURRENT_LIST_DIR}/CloseWindows.cpp ${CMAKE_CURRENT_LIST_DIR}/CloseWindows.h
  ${CMAKE_CURRENT_LIST_DIR}/PaneNeighbours.cpp ${CMAKE_CURRENT_LIST_DIR}/PaneNeighbours.h
  ${CMAKE_CURRENT_LIST_DIR}/PendingSelection.cpp ${CMAKE_CURRENT_LIST_DIR}/PendingSelection.h
  ${CMAKE_CURRENT_LIST_DIR}/ProductFonts.cpp ${CMAKE_CURRENT_LIST_DIR}/ProductFonts.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgramDockServices.cpp ${CMAKE_CURRENT_LIST_DIR}/ProgramDockServices.h
  ${CMAKE_CURRENT_LIST_DIR}/SpecialPanes.cpp ${CMAKE_CURRENT_LIST_DIR}/SpecialPanes.h)

qx_add_bench(bench_panes SOURCES ${PROJECT_SOURCE_DIR}/bench/bench_panes.cpp LIBS qxmain Qt6::Widgets)
