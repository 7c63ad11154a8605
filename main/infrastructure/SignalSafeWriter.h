#pragma once
// A text writer that a fatal-signal handler may use: it never allocates, locks or calls into
// Qt or stdio. Text collects in a fixed buffer inside the writer and goes to its sink when the
// buffer is full and at flush(). Numbers are formatted by hand. The same writer, with a sink
// that appends to a QByteArray, builds the crash report's texts outside the handler, so the
// report looks the same whichever way it was made.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace qx::main {

class SignalSafeWriter {
 public:
  // Receives each full buffer; context is what the writer was made with.
  using Sink = void (*)(void* context, const char* data, std::size_t size);

  SignalSafeWriter(Sink sink, void* context) noexcept : m_sink(sink), m_context(context) {}
  ~SignalSafeWriter() { flush(); }
  SignalSafeWriter(const SignalSafeWriter&) = delete;
  SignalSafeWriter& operator=(const SignalSafeWriter&) = delete;

  // Writes to a file descriptor (context: a pointer to the int), retrying after EINTR;
  // write errors are dropped, since a handler has nobody to report them to.
  static void fdSink(void* context, const char* data, std::size_t size) noexcept;
  // Appends to a QByteArray (context: a pointer to it). Not for use inside a handler.
  static void byteArraySink(void* context, const char* data, std::size_t size);

  void bytes(const char* data, std::size_t size) noexcept;
  void text(const char* nulTerminated) noexcept;
  void text(const QByteArray& utf8) noexcept { bytes(utf8.constData(), std::size_t(utf8.size())); }
  // UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
  void utf16(const char16_t* data, std::size_t size) noexcept;
  void crlf() noexcept { bytes("\r\n", 2); }
  // Signed decimal.
  void decimal(std::int64_t value) noexcept;
  // Upper-case hexadecimal, padded with zeros to at least `minDigits` digits.
  void hex(std::uint64_t value, int minDigits = 1) noexcept;
  // Decimal text with up to 15 significant digits, in the forms VB's CStr gives a Double:
  // "0.1", "-2.5", "123456789012345", exponent notation "1E+15", "1.5E-05" when the
  // decimal exponent is 15 or more or below -5 (after rounding); "NaN", "Infinity", "-Infinity".
  void floating(long double value) noexcept;

  void flush() noexcept;

 private:
  static constexpr std::size_t kCapacity = 2048;
  Sink m_sink;
  void* m_context;
  char m_buffer[kCapacity];
  std::size_t m_used = 0;
};

}  // namespace qx::main
