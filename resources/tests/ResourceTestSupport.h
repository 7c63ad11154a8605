#pragma once
// Shared pieces of the resource tests: a program folder with string tables made by the test,
// a stand-in settings forwarder registered as QXUtils.QXDUtilsVB, and readable output.
#include "testsupport/ComErrors.h"
#include "platform/com/ComError.h"
#include "platform/com/Object.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace qx::res::test {

// The settings forwarder as the resource object sees it: QXDUtilsVB_ReadSettingNTS answers
// from `values` ("section|item", any case) or the default, writing value, NUL and the rest of
// the caller's filler into Value.
class FakeForwarder : public qx::com::Object {
  Q_OBJECT
 public:
  static inline QHash<QString, QString> values;
  static inline QStringList requests;  // "section|item|file" of every read
  static inline int creations = 0;
  static inline bool failReads = false;   // every read raises error 53
  static inline bool clearsErr = false;   // every read clears Err(), as VB-style code may

  FakeForwarder() { ++creations; }

  Q_INVOKABLE qint32 QXDUtilsVB_ReadSettingNTS(const QString& Section, const QString& Item, const QString& Default,
                                               QString& Value, qint32 Size, const QString& FileName);

  static void reset();
  static void set(const QString& section, const QString& item, const QString& value) {
    values.insert((section + QLatin1Char('|') + item).toLower(), value);
  }
};

// Registers FakeForwarder as QXUtils.QXDUtilsVB.
void registerFakeForwarder();

// Writes data/strings/<locale>.txt below `programFolder` (UTF-8, lines joined with LF).
void writeTable(const QString& programFolder, const QString& locale, const QStringList& lines);

using qx::test::errorOf;

// The lines of the one *.log file in `folder` (CR LF separated); empty when there is none.
QStringList logLines(const QString& folder, QString* fileName = nullptr);

}  // namespace qx::res::test
