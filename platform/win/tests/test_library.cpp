// Test fixture: a library with one exported function, loaded by name in the tests.
extern "C" __attribute__((visibility("default"))) int qxwin_answer() { return 42; }
