# The toolbar files' libFuzzer target (build type "Fuzz", scripts/fuzz).
qx_add_fuzz(fuzz_toolbar_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/fuzz_toolbar_file.cpp LIBS qxmain qxplatform_ui)
