#pragma once
// The texts of the crash report: the header block of a fault record (and of the records nested
// in it), the block of the processor's registers at the fault, and the names of the fault codes.
// The fatal-signal handler writes them with the texts fetched in advance (CrashTexts) through a
// SignalSafeWriter; the QString forms below build the same texts for everyone else.
//
// A fault is described in the shape the report has always had: a 32-bit code (the table of
// ExceptionCodeName), flags, the address of the faulting instruction and up to 15 parameters.
// crashRecordFromSignal() turns a fatal signal into such a record.
#include "main/infrastructure/SignalSafeWriter.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

#include <signal.h>
#include <ucontext.h>

namespace qx::main {

// Fault codes the report names.
inline constexpr std::uint32_t kCodeAccessViolation = 0xC0000005;
inline constexpr std::uint32_t kCodeDatatypeMisalignment = 0x80000002;
inline constexpr std::uint32_t kCodeBreakpoint = 0x80000003;
inline constexpr std::uint32_t kCodeArrayBoundsExceeded = 0xC000008C;
inline constexpr std::uint32_t kCodeFltDivideByZero = 0xC000008E;
inline constexpr std::uint32_t kCodeFltInexactResult = 0xC000008F;
inline constexpr std::uint32_t kCodeFltInvalidOperation = 0xC0000090;
inline constexpr std::uint32_t kCodeFltOverflow = 0xC0000091;
inline constexpr std::uint32_t kCodeFltUnderflow = 0xC0000093;
inline constexpr std::uint32_t kCodeIntDivideByZero = 0xC0000094;
inline constexpr std::uint32_t kCodeIntOverflow = 0xC0000095;
inline constexpr std::uint32_t kCodePrivInstruction = 0xC0000096;
inline constexpr std::uint32_t kCodeInPageError = 0xC0000006;
inline constexpr std::uint32_t kCodeIllegalInstruction = 0xC000001D;
// The flag of a fault the program cannot continue after.
inline constexpr std::uint32_t kFlagNonContinuable = 1;
inline constexpr int kMaxCrashParameters = 15;

struct CrashRecord {
  std::uint32_t code = 0;
  std::uint32_t flags = 0;
  const CrashRecord* nested = nullptr;  // the record of a fault that led to this one
  std::uint64_t address = 0;            // the faulting instruction
  std::uint32_t numberParameters = 0;
  std::array<std::uint64_t, kMaxCrashParameters> parameters{};
};

// The record of a fatal signal. A memory fault (SIGSEGV; SIGBUS other than misalignment) is
// an access violation or in-page error with parameters 0 read / 1 write and the address
// touched; SIGFPE and SIGILL take the code of their kind; a signal with no code of its own
// (SIGABRT) has its signal number as the code and is non-continuable.
CrashRecord crashRecordFromSignal(int signal, const siginfo_t* info, const ucontext_t* context);

// Every text the report needs, in UTF-8, fetched once so that a handler can use them.
struct CrashTexts {
  QByteArray headerTitle, address, code, flags, nonContinuable, continuable;
  QByteArray parameter, read, write, atAddress, repeats, contextTitle, mxcsrLabel;
  std::array<QByteArray, 23> codeNames;
  QByteArray reportPrefix, rollingLogPrefix;  // the first three characters of each
};
// Reads them from the string table (errors of the lookup reach the caller).
CrashTexts loadCrashTexts();

// The pieces, as the handler writes them.
void writeExceptionName(SignalSafeWriter& w, std::uint32_t code, const CrashTexts& t) noexcept;
void writeExceptionHeader(SignalSafeWriter& w, const CrashRecord& record, const CrashTexts& t) noexcept;
void writeExceptionContext(SignalSafeWriter& w, const ucontext_t* context, const CrashTexts& t) noexcept;
// The whole report file: the record's header block and CR LF, the nested records' blocks (a
// chain that repeats one address and code stops after ten repeats, with a line saying so), then
// the register block.
void writeCrashReport(SignalSafeWriter& w, const CrashRecord& record, const ucontext_t* context,
                      const CrashTexts& t) noexcept;

// The same as texts. The name of an unknown code is "Unknown (&H" + eight hex digits + ")".
QString ExceptionCodeName(qint32 code);
QString FormatExceptionHeader(const CrashRecord& record);
QString FormatExceptionContext(const ucontext_t& context);
QString FormatCrashReport(const CrashRecord& record, const ucontext_t* context);

}  // namespace qx::main
