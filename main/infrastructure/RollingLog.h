#pragma once
// The rolling log: a ring of the most recent trace lines, kept in memory so that a crash
// report can carry them. The ring is allocated once by Init and never grows; Add overwrites the
// oldest line in place. A fatal-signal handler may read the ring (writeLines) while the program
// it interrupted was in the middle of an Add: the slot being stored is marked for that time and
// left out.
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <vector>

namespace qx::main {

class SignalSafeWriter;

class RollingLog {
 public:
  // A fresh ring of `size` empty slots (none when size is below 1); a second Init starts afresh.
  void Init(qint32 size);
  // Stores the line in the next slot; nothing when the ring has no slot.
  void Add(const QString& line);
  // The recorded lines, oldest first; no list at all while nothing was recorded.
  std::optional<QStringList> GetLines() const;

  // Whether nothing has been recorded (safe in a signal handler).
  bool isEmpty() const noexcept { return m_index == -1; }
  // For a signal handler: each recorded line, oldest first, followed by CR LF; no allocation.
  // Returns how many lines were written.
  int writeLines(SignalSafeWriter& w) const noexcept;

 private:
  std::vector<QString> m_lines;
  qint32 m_size = 0;
  qint32 m_index = -1;
  bool m_wrapped = false;
  // The slot Add is storing into, or -1.
  std::atomic<qint32> m_slotInWrite{-1};
};

}  // namespace qx::main
