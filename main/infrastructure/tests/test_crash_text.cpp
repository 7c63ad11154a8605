// The crash report's texts: numbers written by hand, the header block of fault records and
// their chains, the register block, and the names of the fault codes.
#include "main/infrastructure/CrashReportText.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/SignalSafeWriter.h"

#include "platform/vb/Conversions.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace qx::main;
using namespace qx::main::test;

namespace {

// Runs the given calls on a writer whose sink appends to a byte array, and returns the collected
// bytes. The inner scope ends the writer's life before the array is returned, so anything its
// destructor still hands to the sink is included.
QByteArray written(const std::function<void(SignalSafeWriter&)>& write) {
  QByteArray out;
  {
    SignalSafeWriter w(&SignalSafeWriter::byteArraySink, &out);
    write(w);
  }
  return out;
}

CrashRecord record(std::uint32_t code, std::uint64_t address, QList<std::uint64_t> parameters,
                   std::uint32_t flags = 0) {
  CrashRecord r;
  r.code = code;
  r.address = address;
  r.flags = flags;
  // The count keeps the full size of the list, while the loop below copies no more than
  // kMaxCrashParameters values, so a longer list cannot write past the array.
  r.numberParameters = std::uint32_t(parameters.size());
  for (int i = 0; i < parameters.size() && i < kMaxCrashParameters; ++i) r.parameters[std::size_t(i)] = parameters[i];
  return r;
}

// Each record in a report opens with this heading, so counting it counts the records written.
const QString kTop = QStringLiteral("Exception record\r\n================\r\n");

}  // namespace

TEST(SignalSafeWriter, IntegersByHand) {
  // INT64_MIN is the edge case here: it has no positive counterpart in 64 bits, so simply negating
  // it before taking digits would overflow.
  const struct {
    std::int64_t value;
    const char* text;
  } decimals[] = {{0, "0"}, {7, "7"}, {-1073741819, "-1073741819"}, {INT64_MIN, "-9223372036854775808"},
                  {INT64_MAX, "9223372036854775807"}};
  for (const auto& c : decimals) EXPECT_EQ(written([&](SignalSafeWriter& w) { w.decimal(c.value); }), c.text);
  EXPECT_EQ(written([](SignalSafeWriter& w) { w.hex(0xC0000409u, 8); }), "C0000409");
  // The second argument is a minimum width filled with zeros: 1 becomes 00000001.
  EXPECT_EQ(written([](SignalSafeWriter& w) { w.hex(1, 8); }), "00000001");
  EXPECT_EQ(written([](SignalSafeWriter& w) { w.hex(0xABCDEF0123456789ull); }), "ABCDEF0123456789");
}

TEST(SignalSafeWriter, FloatingPointAsVbPrintsADouble) {
  const double values[] = {0.1,     -2.5,        1.0 / 3,   123456789012345.0, 1e15, 1e20,   1.5e-5,
                           0.0001,  0.00012345,  1e-300,    DBL_MAX,           3e-7, 42.0,   -0.000123,
                           1e-310,  99999999999999.9,     999999999999999.0, 9.999999999999999e14};
  // The expected text comes from CStr rather than from literals, so the two conversions must agree
  // digit for digit, including at 999999999999999 and 1e15, on either side of a power of ten.
  for (double v : values)
    EXPECT_EQ(written([v](SignalSafeWriter& w) { w.floating(v); }), qx::vb::CStr(v).toLatin1()) << v;
  EXPECT_EQ(written([](SignalSafeWriter& w) { w.floating(0.0L); }), "0");
  EXPECT_EQ(written([](SignalSafeWriter& w) { w.floating(NAN); }), "NaN");
  EXPECT_EQ(written([](SignalSafeWriter& w) { w.floating(-INFINITY); }), "-Infinity");
  // Beyond the range of a double, as an x87 register can be.
  EXPECT_EQ(written([](SignalSafeWriter& w) { w.floating(1.5e4000L); }), "1.5E+4000");
}

TEST(SignalSafeWriter, LongTextPassesThroughTheBufferWhole) {
  const QByteArray text(10000, 'x');
  EXPECT_EQ(written([&](SignalSafeWriter& w) { w.text(text); }), text);
}

using CrashText = MainTest;

TEST_F(CrashText, CodeNames) {
  const struct {
    std::uint32_t code;
    const char* name;
  } cases[] = {{0xC0000005, "Access violation"},  {0x80000003, "Breakpoint"},
               {0xC0000094, "Integer divide by zero"}, {0xC000013A, "Control-C exit"},
               {0xC00000FD, "Stack overflow"},    {0xC0000409, "Unknown (&HC0000409)"},
               {0x00000001, "Unknown (&H00000001)"}, {6, "Unknown (&H00000006)"}};
  // The cast turns codes with the top bit set negative, 0xC0000005 into -1073741819; an unknown
  // code must still come out as eight unsigned hex digits.
  for (const auto& c : cases) EXPECT_EQ(ExceptionCodeName(qint32(c.code)), c.name) << std::hex << c.code;
}

TEST_F(CrashText, HeaderBlocks) {
  // Addresses and codes print as signed decimals, so an address of 2^64 - 8 reads -8. For an
  // access violation the first parameter picks read (0) or write (1) and the second is the
  // address, 0x1234 giving 4660; that line has no line end, unlike the parameter lines of other
  // codes.
  const struct {
    const char* what;
    CrashRecord record;
    QString tail;  // after the top two lines
  } cases[] = {
      {"access violation: both parameters on one open line", record(0xC0000005, 4096, {1, 0x1234}),
       "Address: 4096\r\nCode: -1073741819, Access violation\r\nFlags: 0, continuable\r\n"
       "Parameter: write at address 4660"},
      {"read access", record(0xC0000005, 1, {0, 8}),
       "Address: 1\r\nCode: -1073741819, Access violation\r\nFlags: 0, continuable\r\nParameter: read at address 8"},
      {"other codes: one line per parameter", record(0x80000003, 16, {5, 7}),
       "Address: 16\r\nCode: -2147483645, Breakpoint\r\nFlags: 0, continuable\r\nParameter: 5\r\nParameter: 7\r\n"},
      {"no parameters", record(0xC0000409, std::uint64_t(-8), {}, 1),
       "Address: -8\r\nCode: -1073740791, Unknown (&HC0000409)\r\nFlags: 1, non-continuable\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatExceptionHeader(c.record), kTop + c.tail) << c.what;

  // More than fifteen parameters: none is written.
  CrashRecord many = record(0x80000003, 0, {1, 2});
  // Only the count is raised; the two stored values stay, so the count alone must suppress the
  // parameter lines.
  many.numberParameters = 16;
  EXPECT_FALSE(FormatExceptionHeader(many).contains("Parameter"));
}

TEST_F(CrashText, NestedChainsStopAfterTenRepeats) {
  // Twelve records of one address and code below the first: ten repeats, then the note.
  std::vector<CrashRecord> same(13, record(0xC0000005, 64, {0, 0}));
  // Links are set once the vector has its final size, because growing it could move the records
  // and leave the pointers dangling.
  for (std::size_t i = 0; i + 1 < same.size(); ++i) same[i].nested = &same[i + 1];
  const QString repeated = FormatCrashReport(same[0], nullptr);
  // The first record plus ten repeats make 11 headings; the last two of the 13 records give way to
  // the note.
  EXPECT_EQ(repeated.count(kTop), 11);
  EXPECT_TRUE(repeated.contains("\r\nThe chain of nested faults repeats; the rest of it is left out.\r\nProcessor context"));

  // A chain of different records is written in full.
  std::vector<CrashRecord> different;
  // The code is the same throughout and only the address changes, which is enough for a record not
  // to count as a repeat.
  for (int i = 0; i < 14; ++i) different.push_back(record(0x80000003, std::uint64_t(i), {}));
  for (std::size_t i = 0; i + 1 < different.size(); ++i) different[i].nested = &different[i + 1];
  const QString full = FormatCrashReport(different[0], nullptr);
  EXPECT_EQ(full.count(kTop), 14);
  EXPECT_FALSE(full.contains("repeats"));
  // With a null context the processor heading is still written, with nothing below it.
  EXPECT_TRUE(full.endsWith("\r\n\r\nProcessor context\r\n============\r\n"));
}

#if defined(__x86_64__)
TEST_F(CrashText, TheRegisterBlock) {
  ucontext_t context{};
  _libc_fpstate fp{};
  // The context only points to the floating-point state, so fp has to live until the text has been
  // formatted.
  context.uc_mcontext.fpregs = &fp;
  context.uc_mcontext.gregs[REG_RAX] = -5;
  context.uc_mcontext.gregs[REG_RIP] = 0x401000;
  fp.mxcsr = 0x1F80;
  fp.cwd = 0x37F;
  const long double st0 = 2.5L, st1 = -1e-20L;
  // An x87 value takes 80 bits, so ten bytes are copied; the rest of a long double is padding.
  std::memcpy(&fp._st[0], &st0, 10);
  std::memcpy(&fp._st[1], &st1, 10);

  const QString text = FormatExceptionContext(context);
  const QStringList lines = text.split("\r\n");
  EXPECT_TRUE(text.startsWith("Processor context\r\n============\r\nSt0: 2.5\r\nSt1: -1E-20\r\nSt2: 0\r\n"));
  EXPECT_TRUE(text.endsWith("\r\n"));
  // Floating-point registers first, then the integer registers, then control and status.
  EXPECT_LT(lines.indexOf("St7: 0"), lines.indexOf("Rax: -5"));
  EXPECT_LT(lines.indexOf("Rax: -5"), lines.indexOf("Rip: 4198400"));
  EXPECT_LT(lines.indexOf("Rip: 4198400"), lines.indexOf("ControlWord: 895"));
  // The text ends in a line end, so the split leaves an empty last element and the last real line
  // is at size - 2. 0x1F80 is 8064.
  EXPECT_EQ(lines.value(lines.size() - 2), "SseControlStatus: 8064");
}
#endif
