#pragma once
// The toolbar's pool of ids for the tools the program makes at run time (tools made while a
// toolbar file loads, by the menu builder, the colour-picker entries): ids above every id of
// the loaded toolbar file and above 60000, below 2147483640, handed out one at a time in
// ascending order and never given back.
//
// The pool is empty until the toolbar-file loader seeds it, and again once its ids have run
// out: it then hands out -1 (an id that runs no command) instead of ids that other ranges
// own, and says why (the not-seeded warning with -QAReporting, else in the log; the
// out-of-ids message, pointing the user at the user toolbar file, every time).
#include <QtGlobal>

namespace qx::xml {
class Node;
}

namespace qx::main {

class ToolIdPool {
 public:
  static constexpr qint32 kSeedFloor = 60000;
  static constexpr qint32 kUpperBound = 2147483640;  // 0x7FFFFFF8: never handed out
  static constexpr qint32 kNotSeeded = -1;

  // The next id, or -1 when the pool is not seeded or has run out.
  qint32 next();
  // Seeds the pool from a toolbar file's XML document: above the highest non-zero Id or
  // ToolID attribute of any element, and above 60000. Returns the new counter.
  qint32 seed(const qx::xml::Node& document);
  // The first free id above startId and above every Id and ToolID of the document; when that
  // reaches upperBound, the out-of-ids message is shown and the result is upperBound (the
  // pool stays empty).
  static qint32 firstFreeId(qint32 startId, qint32 upperBound, const qx::xml::Node& document);

  qint32 counter() const { return m_counter; }
  void setCounter(qint32 counter) { m_counter = counter; }

 private:
  qint32 m_counter = kNotSeeded;
};

// Shows the critical message that the toolbar's ids have run out.
void ShowOutOfToolIdsMessage();

}  // namespace qx::main
