# The special panes, the selection refresh, closing windows, window lookups and the main
# caption, the product fonts, the browsers' item actions and the pane forms' seam.
target_sources(qxm_startup PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BrowserActions.cpp ${CMAKE_CURRENT_LIST_DIR}/BrowserActions.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgramDockServices.cpp ${CMAKE_CURRENT_LIST_DIR}/ProgramDockServices.h)

qx_add_bench(bench_panes SOURCES ${PROJECT_SOURCE_DIR}/bench/bench_panes.cpp LIBS qxmain Qt6::Widgets)
