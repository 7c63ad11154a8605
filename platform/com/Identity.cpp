/*
 * Hands out and takes back identity numbers through one process-wide table, whose mutex each
 * function here holds while touching it.
 */
#include "platform/com/Identity.h"

#include "platform/com/ComError.h"
#include "platform/com/HandleTable.h"

#include <QMutex>
#include <QMutexLocker>

namespace qx::com {
namespace {

struct Numbers {
  QMutex lock;
  HandleTable<bool> table{HandleRanges::Identity};
};

Numbers& numbers() {
  static Numbers n;
  return n;
}

}  // namespace

IdentityNumber::IdentityNumber() {
  Numbers& n = numbers();
  QMutexLocker locker(&n.lock);
  m_value = n.table.add(true);
  // Throwing here means the destructor never runs, so nothing is given back for an object that got
  // no number.
  if (m_value == 0) throw ComError(7, QStringLiteral("Out of memory"), QStringLiteral("IdentityNumber"));
}

IdentityNumber::~IdentityNumber() {
  Numbers& n = numbers();
  QMutexLocker locker(&n.lock);
  n.table.remove(m_value);
}

qsizetype liveIdentityNumbers() {
  Numbers& n = numbers();
  QMutexLocker locker(&n.lock);
  return n.table.size();
}

}  // namespace qx::com
