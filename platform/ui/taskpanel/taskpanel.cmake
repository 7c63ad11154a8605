# The task panel: groups of items in a model that lays itself out, and its Qt view.
target_sources(qxplatform_ui PRIVATE
  taskpanel/TaskPanel.cpp taskpanel/TaskPanel.h)

qx_add_test(qxplatform_ui_taskpanel_tests GUI
  SOURCES
    taskpanel/tests/TaskPanelTest.cpp
  LIBS qxplatform_ui Qt6::Test)
