# The command-bar stand-in: bars, controls, catalogue, key bindings, pictures, options, status
# bar, tab workspace and designer state (the model), and their Qt views and Customize dialog.
target_sources(qxplatform_ui PRIVATE
  StdFont.cpp
  commandbars/CommandBar.cpp
  commandbars/CommandBarControl.cpp
  commandbars/CommandBarControls.cpp
  commandbars/CommandBars.cpp
  commandbars/CommandBarsFrame.cpp
  commandbars/CommandBarsOptions.cpp
  commandbars/CustomizeDialog.cpp
  commandbars/DesignerState.cpp
  commandbars/ImageManager.cpp
  commandbars/KeyBindings.cpp
  commandbars/StatusBar.cpp
  commandbars/TabWorkspace.cpp
  commandbars/detail/BarView.cpp)
target_link_libraries(qxplatform_ui PRIVATE qxplatform_xml)

find_package(Qt6 REQUIRED COMPONENTS Test)
qx_add_test(qxplatform_ui_commandbars_tests GUI
  SOURCES
    commandbars/tests/CommandBarsModelTest.cpp
    commandbars/tests/CommandBarsViewTest.cpp
    commandbars/tests/DesignerStateTest.cpp
  LIBS qxplatform_ui qxplatform_xml Qt6::Test
  # Whether the pointer enters a bar depends on where and how a case before left the process's
  # one pointer (a double click on a pane leaves the next bar unentered).
  ALONE "CommandBarsView.TheViewsEndWhileThePointerIsOverAToolbar")

qx_add_bench(bench_commandbars SOURCES ${PROJECT_SOURCE_DIR}/bench/bench_commandbars.cpp LIBS qxplatform_ui)

qx_add_test(qxplatform_ui_commandbars_headless_tests
  SOURCES commandbars/tests/CommandBarsHeadlessTest.cpp
  LIBS qxplatform_ui)

qx_add_fuzz(fuzz_designer_state SOURCES commandbars/fuzz/fuzz_designer_state.cpp LIBS qxplatform_ui)
