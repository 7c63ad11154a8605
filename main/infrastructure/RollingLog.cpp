/*
 * Keeps the newest lines in a fixed ring: m_index is the newest slot, and m_wrapped tells that the
 * slots after it hold older lines. Both readers derive their start and count from these two.
 */
#include "main/infrastructure/RollingLog.h"

#include "main/infrastructure/SignalSafeWriter.h"

namespace qx::main {

void RollingLog::Init(qint32 size) {
  m_size = size;
  m_index = -1;
  m_wrapped = false;
  m_lines.clear();
  if (size >= 1) m_lines.resize(std::size_t(size));
}

void RollingLog::Add(const QString& line) {
  if (m_size < 1) return;
  const bool wraps = m_index + 1 == m_size;
  const qint32 next = wraps ? 0 : m_index + 1;
  // The mark is set before the slot changes, and the signal fences keep the compiler from moving
  // the store outside it; they order nothing between threads.
  m_slotInWrite.store(next, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (wraps) m_wrapped = true;
  m_index = next;
  m_lines[std::size_t(next)] = line;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  m_slotInWrite.store(-1, std::memory_order_relaxed);
}

std::optional<QStringList> RollingLog::GetLines() const {
  if (m_index == -1) return std::nullopt;
  const qint32 count = m_wrapped ? m_size : m_index + 1;
  // With size 3 and five lines added, m_index is 1, so reading runs through slots 2, 0, 1.
  const qint32 start = m_wrapped ? (m_index + 1 == m_size ? 0 : m_index + 1) : 0;
  QStringList lines;
  lines.reserve(count);
  for (qint32 i = 0; i < count; ++i) lines << m_lines[std::size_t((start + i) % m_size)];
  return lines;
}

int RollingLog::writeLines(SignalSafeWriter& w) const noexcept {
  if (m_index == -1 || m_lines.empty()) return 0;
  const qint32 count = m_wrapped ? m_size : m_index + 1;
  const qint32 start = m_wrapped ? (m_index + 1 == m_size ? 0 : m_index + 1) : 0;
  const qint32 inWrite = m_slotInWrite.load(std::memory_order_relaxed);
  int written = 0;
  for (qint32 i = 0; i < count; ++i) {
    const qint32 slot = (start + i) % m_size;
    // An interrupted assignment can leave the string half changed, so its slot is not counted
    // either.
    if (slot == inWrite) continue;
    const QString& line = m_lines[std::size_t(slot)];
    w.utf16(reinterpret_cast<const char16_t*>(line.constData()), std::size_t(line.size()));
    w.crlf();
    ++written;
  }
  return written;
}

}  // namespace qx::main
