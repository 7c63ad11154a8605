// libFuzzer target: the input as RTF. Reading ends (no crash, no hang) with runs that write to
// RTF of ASCII only, which reads back as the same runs.
#include "platform/ui/richtext/Rtf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  const qx::ui::rtf::Runs runs = qx::ui::rtf::read(input);
  const QByteArray written = qx::ui::rtf::write(runs);
  for (char c : written) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      std::fprintf(stderr, "the writer wrote a byte beyond ASCII\n");
      std::abort();
    }
  }
  if (qx::ui::rtf::read(written) != runs) {
    std::fprintf(stderr, "written RTF reads back as other runs\n");
    std::abort();
  }
  return 0;
}
