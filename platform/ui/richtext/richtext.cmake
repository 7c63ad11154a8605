# The rich-text view of the log windows and its RTF reader and writer.
target_sources(qxplatform_ui PRIVATE
  richtext/RichText.cpp
  richtext/Rtf.cpp)

qx_add_test(qxplatform_ui_richtext_tests GUI
  SOURCES
    richtext/tests/RtfTest.cpp
    richtext/tests/RichTextTest.cpp
  LIBS qxplatform_ui Qt6::Test)

qx_add_bench(bench_richtext SOURCES ${PROJECT_SOURCE_DIR}/bench/bench_richtext.cpp LIBS qxplatform_ui)

qx_add_fuzz(fuzz_rtf SOURCES richtext/fuzz/fuzz_rtf.cpp LIBS qxplatform_ui)
