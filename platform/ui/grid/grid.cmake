# The grid control: the model (cells, rows, columns, sorting, group header rows, files) and its
# Qt view with frozen fixed rows and columns.
find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
# The tests read the spreadsheets back with a ZIP reader of their own.
pkg_check_modules(GRID_TEST_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_sources(qxplatform_ui PRIVATE
  grid/Grid.cpp
  grid/GridFiles.cpp
  grid/GridView.cpp)
target_link_libraries(qxplatform_ui PRIVATE qxplatform_vb Qt6::PrintSupport)
# libxlsxwriter is opened on first use (see GridFiles.cpp): only its headers are used at build
# time.
target_include_directories(qxplatform_ui PRIVATE ${XLSXWRITER_INCLUDE_DIRS})
qx_library_soname(QX_XLSXWRITER_SONAME xlsxwriter ${XLSXWRITER_LINK_LIBRARIES})
target_compile_definitions(qxplatform_ui PRIVATE QX_XLSXWRITER_SONAME="${QX_XLSXWRITER_SONAME}")

qx_add_test(qxplatform_ui_grid_tests GUI
  SOURCES
    grid/tests/GridModelTest.cpp
    grid/tests/GridViewTest.cpp
    grid/tests/GridFilesTest.cpp
  LIBS qxplatform_ui qxplatform_xml PkgConfig::GRID_TEST_LIBZIP Qt6::Test)

qx_add_bench(bench_grid SOURCES ${PROJECT_SOURCE_DIR}/bench/bench_grid.cpp LIBS qxplatform_ui)
