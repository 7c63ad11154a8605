/*
 * Turns a fatal signal and its saved processor state into a fault record, and writes that record
 * as the text of the crash report. The write functions share one path: they send bytes to the
 * SignalSafeWriter they are given and take their wording from a CrashTexts loaded beforehand, so
 * no string lookup happens while writing. writeCrashReport joins the header blocks of the record
 * and its nested records with the register block. The QString forms run the same writers through
 * collect(), which loads the texts afresh and gathers the output in memory, so both routes share
 * one layout.
 */
#include "main/infrastructure/CrashReportText.h"

#include "main/infrastructure/MainStrings.h"

#include <cstring>
#include <functional>

namespace qx::main {
namespace {

// The codes with a name of their own, in the order of their string ids (55861 onwards).
constexpr std::array<std::uint32_t, 23> kNamedCodes = {
    0xC0000005, 0x80000002, 0x80000003, 0x80000004, 0xC000008C, 0xC000008D, 0xC000008E, 0xC000008F,
    0xC0000090, 0xC0000091, 0xC0000092, 0xC0000093, 0xC0000094, 0xC0000095, 0xC0000096, 0xC0000006,
    0xC000001D, 0xC0000025, 0xC00000FD, 0xC0000026, 0x80000001, 0xC0000008, 0xC000013A};
// The name of kNamedCodes[i] has the id kFirstCodeNameId + i: 0xC0000094 stands at index 12, so
// its name is string 55873. Reordering the table without the strings would give codes the wrong
// names.
constexpr qint32 kFirstCodeNameId = 55861;

// The report shows codes and flags as signed 32-bit decimals, so 0xC0000005 appears as
// -1073741819.
void signed32(SignalSafeWriter& w, std::uint32_t value) noexcept { w.decimal(std::int32_t(value)); }
void signed64(SignalSafeWriter& w, std::uint64_t value) noexcept { w.decimal(std::int64_t(value)); }

void labelled(SignalSafeWriter& w, const char* label, std::int64_t value) noexcept {
  w.text(label);
  w.bytes(": ", 2);
  w.decimal(value);
  w.crlf();
}

#if defined(__x86_64__)
// An x87 register as saved by the processor: 64-bit significand, then sign and exponent; the
// same layout as this platform's long double.
long double x87Value(const _libc_fpxreg& reg) noexcept {
  // Only ten bytes carry the number while a long double takes sixteen here, so the value starts at
  // zero and the padding is left out of the copy.
  long double value = 0;
  static_assert(sizeof(long double) >= 10);
  std::memcpy(&value, &reg, 10);
  return value;
}
#endif

// The inner block ends the writer's life before its output is decoded. Each call reads the whole
// string table part again and allocates, so this route is for ordinary code, not for a signal
// handler.
QString collect(const std::function<void(SignalSafeWriter&, const CrashTexts&)>& write) {
  const CrashTexts texts = loadCrashTexts();
  QByteArray out;
  {
    SignalSafeWriter w(&SignalSafeWriter::byteArraySink, &out);
    write(w, texts);
  }
  return QString::fromUtf8(out);
}

}  // namespace

// Either pointer may be null: without a context the address and the access kind stay 0, without
// info the touched address and the signal's kind do. The nested pointer is left null for the
// caller to link.
CrashRecord crashRecordFromSignal(int signal, const siginfo_t* info, const ucontext_t* context) {
  CrashRecord r;
#if defined(__x86_64__)
  if (context) r.address = std::uint64_t(context->uc_mcontext.gregs[REG_RIP]);
  // Bit 1 of the page-fault error code is set for a write.
  const std::uint64_t access = context ? (std::uint64_t(context->uc_mcontext.gregs[REG_ERR]) >> 1) & 1 : 0;
#else
  const std::uint64_t access = 0;
#endif
  // A kind of 0 matches none of the cases below, so SIGFPE, SIGILL and SIGBUS then fall to their
  // general codes.
  const int kind = info ? info->si_code : 0;
  const std::uint64_t touched = info ? std::uint64_t(reinterpret_cast<std::uintptr_t>(info->si_addr)) : 0;
  auto memoryFault = [&](std::uint32_t code) {
    r.code = code;
    r.numberParameters = 2;
    r.parameters[0] = access;
    r.parameters[1] = touched;
  };
  switch (signal) {
    case SIGSEGV:
      memoryFault(kCodeAccessViolation);
      break;
    case SIGBUS:
      if (kind == BUS_ADRALN)
        r.code = kCodeDatatypeMisalignment;
      else
        memoryFault(kCodeInPageError);
      break;
    case SIGFPE:
      switch (kind) {
        case FPE_INTDIV: r.code = kCodeIntDivideByZero; break;
        case FPE_INTOVF: r.code = kCodeIntOverflow; break;
        case FPE_FLTDIV: r.code = kCodeFltDivideByZero; break;
        case FPE_FLTOVF: r.code = kCodeFltOverflow; break;
        case FPE_FLTUND: r.code = kCodeFltUnderflow; break;
        case FPE_FLTRES: r.code = kCodeFltInexactResult; break;
        case FPE_FLTSUB: r.code = kCodeArrayBoundsExceeded; break;
        default: r.code = kCodeFltInvalidOperation; break;
      }
      break;
    case SIGILL:
      r.code = kind == ILL_PRVOPC || kind == ILL_PRVREG ? kCodePrivInstruction : kCodeIllegalInstruction;
      break;
    case SIGTRAP:
      r.code = kCodeBreakpoint;
      break;
    default:
      // The signal number is not in the table of names, so SIGABRT (6) is reported as "6, Unknown
      // (&H00000006)".
      r.code = std::uint32_t(signal);
      r.flags = kFlagNonContinuable;
      break;
  }
  return r;
}

CrashTexts loadCrashTexts() {
  auto text = [](qint32 id) { return LocalString(id).toUtf8(); };
  CrashTexts t;
  t.headerTitle = text(55849);
  t.address = text(55850);
  t.code = text(55851);
  t.flags = text(55852);
  t.nonContinuable = text(55853);
  t.continuable = text(55854);
  t.parameter = text(55855);
  t.read = text(55856);
  t.write = text(55857);
  t.atAddress = text(55858);
  t.contextTitle = text(55859);
  t.mxcsrLabel = text(55860);
  t.repeats = text(55844);
  // codeNames must keep the same length and order as kNamedCodes, since writeExceptionName uses
  // one index for both.
  for (std::size_t i = 0; i < t.codeNames.size(); ++i) t.codeNames[i] = text(kFirstCodeNameId + qint32(i));
  // The cut is made before the conversion to UTF-8, so it counts characters; the prefix can be
  // longer than three bytes.
  t.reportPrefix = LocalString(55841).left(3).toUtf8();
  t.rollingLogPrefix = LocalString(55839).left(3).toUtf8();
  return t;
}

void writeExceptionName(SignalSafeWriter& w, std::uint32_t code, const CrashTexts& t) noexcept {
  for (std::size_t i = 0; i < kNamedCodes.size(); ++i)
    if (kNamedCodes[i] == code) return w.text(t.codeNames[i]);
  w.text("Unknown (&H");
  w.hex(code, 8);
  w.text(")");
}

void writeExceptionHeader(SignalSafeWriter& w, const CrashRecord& r, const CrashTexts& t) noexcept {
  w.text(t.headerTitle);
  w.crlf();
  w.text("================");
  w.crlf();
  w.text(t.address);
  signed64(w, r.address);
  w.crlf();
  w.text(t.code);
  signed32(w, r.code);
  w.bytes(", ", 2);
  writeExceptionName(w, r.code, t);
  w.crlf();
  w.text(t.flags);
  signed32(w, r.flags);
  w.bytes(", ", 2);
  w.text(r.flags != 0 ? t.nonContinuable : t.continuable);
  w.crlf();
  // A count outside 1 to 15 writes no parameters at all, which also keeps the index below within
  // the array.
  if (r.numberParameters < 1 || r.numberParameters > kMaxCrashParameters) return;
  for (std::uint32_t i = 0; i < r.numberParameters; ++i) {
    if (r.code == kCodeAccessViolation) {
      // Kind of access and address on one line, left open; the second parameter is not
      // written again.
      if (i == 0) {
        w.text(t.parameter);
        // Any value other than 0 is worded as a write.
        w.text(r.parameters[0] == 0 ? t.read : t.write);
        w.text(t.atAddress);
        signed64(w, r.numberParameters > 1 ? r.parameters[1] : 0);
      }
      continue;
    }
    w.text(t.parameter);
    signed64(w, r.parameters[i]);
    w.crlf();
  }
}

void writeExceptionContext(SignalSafeWriter& w, const ucontext_t* context, const CrashTexts& t) noexcept {
  w.text(t.contextTitle);
  w.crlf();
  w.text("============");
  w.crlf();
  // Without a context the block consists of its title alone.
  if (!context) return;
#if defined(__x86_64__)
  const mcontext_t& m = context->uc_mcontext;
  // The floating-point state may be absent; the St registers and the control and status lines are
  // then left out, and the integer registers still appear.
  const _libc_fpstate* fp = m.fpregs;
  // Floating-point registers, then the integer registers, then control and status.
  if (fp) {
    static const char* const kSt[] = {"St0", "St1", "St2", "St3", "St4", "St5", "St6", "St7"};
    for (int i = 0; i < 8; ++i) {
      w.text(kSt[i]);
      w.bytes(": ", 2);
      w.floating(x87Value(fp->_st[i]));
      w.crlf();
    }
  }
  static const struct {
    const char* label;
    int index;
  } kIntegers[] = {{"Rax", REG_RAX}, {"Rbx", REG_RBX}, {"Rcx", REG_RCX}, {"Rdx", REG_RDX}, {"Rsi", REG_RSI},
                   {"Rdi", REG_RDI}, {"Rbp", REG_RBP}, {"Rsp", REG_RSP}, {"R8", REG_R8},   {"R9", REG_R9},
                   {"R10", REG_R10}, {"R11", REG_R11}, {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14},
                   {"R15", REG_R15}, {"Rip", REG_RIP}, {"EFlags", REG_EFL}, {"SegCsGsFs", REG_CSGSFS},
                   {"ErrorCode", REG_ERR}, {"TrapNo", REG_TRAPNO}, {"OldMask", REG_OLDMASK}, {"Cr2", REG_CR2}};
  // The values are printed as signed decimals, so an address in the upper half of the range
  // appears negative.
  for (const auto& reg : kIntegers) labelled(w, reg.label, m.gregs[reg.index]);
  if (fp) {
    labelled(w, "ControlWord", fp->cwd);
    labelled(w, "StatusWord", fp->swd);
    labelled(w, "TagWord", fp->ftw);
    w.text(t.mxcsrLabel);
    w.bytes(": ", 2);
    w.decimal(std::int32_t(fp->mxcsr));
    w.crlf();
  }
#else
  (void)t;
#endif
}

void writeCrashReport(SignalSafeWriter& w, const CrashRecord& record, const ucontext_t* context,
                      const CrashTexts& t) noexcept {
  writeExceptionHeader(w, record, t);
  // After an access violation this ends the line the header left open; after any other record it
  // makes an empty line.
  w.crlf();
  std::uint64_t lastAddress = record.address;
  std::uint32_t lastCode = record.code;
  int repeats = 0;
  for (const CrashRecord* r = record.nested; r && repeats < 10; r = r->nested) {
    writeExceptionHeader(w, *r, t);
    w.crlf();
    // Counts the records in a row that equal the one before them; a different address or code sets
    // it back to 0. The outer record is the first to compare with, so ten identical nested records
    // after it bring the count to 10 and end the loop.
    repeats = r->address == lastAddress && r->code == lastCode ? repeats + 1 : 0;
    lastAddress = r->address;
    lastCode = r->code;
  }
  if (repeats >= 10) {
    w.text(t.repeats);
    w.crlf();
  }
  // The registers are written once, after all the headers, and belong to the context passed in,
  // not to the nested records.
  writeExceptionContext(w, context, t);
}

// Takes the code in the signed form the report prints: -1073741819 converts back to 0xC0000005 and
// finds its name.
QString ExceptionCodeName(qint32 code) {
  return collect([code](SignalSafeWriter& w, const CrashTexts& t) { writeExceptionName(w, std::uint32_t(code), t); });
}

QString FormatExceptionHeader(const CrashRecord& record) {
  return collect([&record](SignalSafeWriter& w, const CrashTexts& t) { writeExceptionHeader(w, record, t); });
}

QString FormatExceptionContext(const ucontext_t& context) {
  return collect([&context](SignalSafeWriter& w, const CrashTexts& t) { writeExceptionContext(w, &context, t); });
}

// A null context is allowed here, unlike in FormatExceptionContext, which takes a reference.
QString FormatCrashReport(const CrashRecord& record, const ucontext_t* context) {
  return collect(
      [&record, context](SignalSafeWriter& w, const CrashTexts& t) { writeCrashReport(w, record, context, t); });
}

}  // namespace qx::main
