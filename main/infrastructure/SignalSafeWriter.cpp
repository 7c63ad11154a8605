/*
 * Turns text and numbers into bytes without allocating, and passes them to a sink in blocks. The
 * formatters build their characters in small local arrays and hand them to bytes(), which alone
 * fills the shared buffer. flush() empties that buffer into the sink, so output appears in call
 * order but may wait there until a flush or the destructor.
 */
#include "main/infrastructure/SignalSafeWriter.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace qx::main {

void SignalSafeWriter::fdSink(void* context, const char* data, std::size_t size) noexcept {
  const int fd = *static_cast<const int*>(context);
  while (size > 0 && fd >= 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 also ends the loop, which would otherwise spin without progress; a short write
    // just continues with the rest.
    if (n <= 0) return;
    data += n;
    size -= std::size_t(n);
  }
}

void SignalSafeWriter::byteArraySink(void* context, const char* data, std::size_t size) {
  static_cast<QByteArray*>(context)->append(data, qsizetype(size));
}

void SignalSafeWriter::flush() noexcept {
  if (m_used > 0 && m_sink) m_sink(m_context, m_buffer, m_used);
  // Reset even without a sink, so bytes() gets room again and its loop ends.
  m_used = 0;
}

void SignalSafeWriter::bytes(const char* data, std::size_t size) noexcept {
  while (size > 0) {
    // With 2040 bytes used and 20 to add, 8 fill the buffer, then the next round flushes and
    // copies the other 12.
    if (m_used == kCapacity) flush();
    const std::size_t n = size < kCapacity - m_used ? size : kCapacity - m_used;
    std::memcpy(m_buffer + m_used, data, n);
    m_used += n;
    data += n;
    size -= n;
  }
}

void SignalSafeWriter::text(const char* nulTerminated) noexcept {
  if (nulTerminated) bytes(nulTerminated, std::strlen(nulTerminated));
}

void SignalSafeWriter::utf16(const char16_t* data, std::size_t size) noexcept {
  for (std::size_t i = 0; i < size; ++i) {
    char32_t c = data[i];
    // The bound is tested before the next unit is read. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
    // 0x1F600, and the extra ++i skips the low half.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < size && data[i + 1] >= 0xDC00 && data[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(data[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    char out[4];
    std::size_t n;
    if (c < 0x80) {
      out[0] = char(c);
      n = 1;
    } else if (c < 0x800) {
      out[0] = char(0xC0 | (c >> 6));
      out[1] = char(0x80 | (c & 0x3F));
      n = 2;
    } else if (c < 0x10000) {
      out[0] = char(0xE0 | (c >> 12));
      out[1] = char(0x80 | ((c >> 6) & 0x3F));
      out[2] = char(0x80 | (c & 0x3F));
      n = 3;
    } else {
      out[0] = char(0xF0 | (c >> 18));
      out[1] = char(0x80 | ((c >> 12) & 0x3F));
      out[2] = char(0x80 | ((c >> 6) & 0x3F));
      out[3] = char(0x80 | (c & 0x3F));
      n = 4;
    }
    bytes(out, n);
  }
}

void SignalSafeWriter::decimal(std::int64_t value) noexcept {
  char digits[24];
  int n = 0;
  // Work on the unsigned magnitude so that the most negative value needs no special case.
  std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
  // Digits come out lowest first and are reversed below; do-while makes 0 print one digit.
  do {
    digits[n++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (value < 0) digits[n++] = '-';
  char out[24];
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  bytes(out, std::size_t(n));
}

void SignalSafeWriter::hex(std::uint64_t value, int minDigits) noexcept {
  static const char kDigits[] = "0123456789ABCDEF";
  // Sixteen digits hold 64 bits, so a larger minDigits is cut to 16.
  char digits[16];
  int n = 0;
  do {
    digits[n++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value > 0);
  while (n < minDigits && n < 16) digits[n++] = '0';
  char out[16];
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  bytes(out, std::size_t(n));
}

void SignalSafeWriter::floating(long double value) noexcept {
  if (__builtin_isnan(value)) return text("NaN");
  if (value < 0) {
    bytes("-", 1);
    value = -value;
  }
  // Infinity and zero must leave before the scaling, whose loops would never end for them.
  if (__builtin_isinf(value)) return text("Infinity");
  if (value == 0) return bytes("0", 1);

  // Scale into [1, 10), counting the decimal exponent; big steps first keep the rounding
  // error of the long double arithmetic far below the fifteenth digit.
  static const long double kPowers[] = {1e256L, 1e64L, 1e16L, 1e4L, 1e1L};
  static const int kExponents[] = {256, 64, 16, 4, 1};
  int exponent = 0;
  // 1500 is divided by 10 three times, giving 1.5 and exponent 3.
  for (int i = 0; i < 5; ++i)
    while (value >= kPowers[i]) {
      value /= kPowers[i];
      exponent += kExponents[i];
    }
  // Multiplies only while the result stays below 10: 0.00015 times 1e4 gives 1.5 and exponent -4.
  if (value < 1)
    for (int i = 0; i < 5; ++i)
      while (value * kPowers[i] < 10) {
        value *= kPowers[i];
        exponent -= kExponents[i];
      }

  // Fifteen digits, rounded half up on the sixteenth.
  int digits[16];
  for (int i = 0; i < 16; ++i) {
    int d = int(value);
    // Rounding in the arithmetic can leave 10 here, which is not a single digit.
    if (d > 9) d = 9;
    digits[i] = d;
    value = (value - d) * 10;
  }
  if (digits[15] >= 5) {
    // The carry runs left through nines; if all fifteen were nines, the digits become 1 followed
    // by zeros and the exponent grows by one.
    int i = 14;
    while (i >= 0 && digits[i] == 9) digits[i--] = 0;
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = 1;
      ++exponent;
    }
  }
  int count = 15;
  while (count > 1 && digits[count - 1] == 0) --count;

  char out[64];
  int n = 0;
  // Tested after rounding: 999999999999999.6 carries to exponent 15 and prints as 1E+15. At the
  // low end 0.0001 stays plain and 0.00001 becomes 1E-05.
  if (exponent >= 15 || exponent < -4) {
    out[n++] = char('0' + digits[0]);
    if (count > 1) {
      out[n++] = '.';
      for (int i = 1; i < count; ++i) out[n++] = char('0' + digits[i]);
    }
    out[n++] = 'E';
    out[n++] = exponent < 0 ? '-' : '+';
    int e = exponent < 0 ? -exponent : exponent;
    char ed[8];
    int en = 0;
    do {
      ed[en++] = char('0' + e % 10);
      e /= 10;
    } while (e > 0);
    if (en < 2) ed[en++] = '0';
    while (en > 0) out[n++] = ed[--en];
  } else if (exponent < 0) {
    out[n++] = '0';
    out[n++] = '.';
    // For 0.0015 the exponent is -3, so two zeros go between the point and 15.
    for (int i = -1; i > exponent; --i) out[n++] = '0';
    for (int i = 0; i < count; ++i) out[n++] = char('0' + digits[i]);
  } else {
    // Places beyond the kept digits are refilled with zeros: 1500 keeps only 1 and 5.
    for (int i = 0; i <= exponent; ++i) out[n++] = char('0' + (i < count ? digits[i] : 0));
    if (count > exponent + 1) {
      out[n++] = '.';
      for (int i = exponent + 1; i < count; ++i) out[n++] = char('0' + digits[i]);
    }
  }
  bytes(out, std::size_t(n));
}

}  // namespace qx::main
