// Test helper: writes the arguments it got (without its own name) to the file named by
// $QXWIN_ARGV_OUT, each followed by a NUL byte. Sleeps $QXWIN_SLEEP_MS milliseconds first
// and exits with the code in $QXWIN_EXIT (default 0). The file appears whole (written beside it,
// then renamed), so a test that waits for it never reads it half written.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (const char* ms = std::getenv("QXWIN_SLEEP_MS"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
  if (const char* out = std::getenv("QXWIN_ARGV_OUT")) {
    const std::string partial = std::string(out) + ".partial";
    if (FILE* f = std::fopen(partial.c_str(), "wb")) {
      for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
      std::fclose(f);
      std::rename(partial.c_str(), out);
    }
  }
  const char* code = std::getenv("QXWIN_EXIT");
  return code ? std::atoi(code) : 0;
}
