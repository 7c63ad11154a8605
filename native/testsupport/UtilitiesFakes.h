#pragma once
// Stand-ins for the classes of QXUtils that the native library forwards to: QXCommonDlg with its
// font dialog, QX_ADO_Utilities and the diagram export of QXUtilities. The native tests check
// the forwards (arguments passed, results and errors handed back), so each stand-in records its
// calls and answers from what the test set; the member named in `failing` raises an error
// instead. Registered under the real ProgIDs by registerFakes().
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/win/MessageBox.h"
#include "platform/com/Object.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QVariant& v, std::ostream* os) {
  *os << (v.isValid() ? v.typeName() : "Empty") << "(" << v.toString().toStdString() << ")";
}

namespace qx::native::test {

struct FakeCall {
  QString member;
  QVariantList args;
};

// The record shared by every fake.
struct Fakes {
  static inline QList<FakeCall> calls;
  static inline QHash<QString, QVariant> answers;  // member -> result
  static inline QString failing;                   // member that raises
  static inline QString failureText = QStringLiteral("The fake failed on purpose");

  static void reset() {
    calls.clear();
    answers.clear();
    failing.clear();
  }
  static QVariant record(const QString& member, const QVariantList& args) {
    calls.append({member, args});
    if (member == failing) throw qx::com::ComError(qx::com::vbObjectError + 77, failureText, QStringLiteral("Fake"));
    return answers.value(member);
  }
};

class FakeCommonDlg : public qx::com::Object {
  Q_OBJECT
 public:
  // Answers with the record set for "ShowFontDialog" (a QVariantMap).
  Q_INVOKABLE QVariant ShowFontDialog(qint32 hWnd, QVariant& startingFont, qint32 centerForm) {
    return Fakes::record(QStringLiteral("ShowFontDialog"), {hWnd, startingFont, centerForm});
  }
};

class FakeAdoUtilities : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QVariant QX_ADO_GetConnectionStringODBCDriverName() {
    return Fakes::record(QStringLiteral("QX_ADO_GetConnectionStringODBCDriverName"), {});
  }
  Q_INVOKABLE QVariant QX_ADO_GetConnectionStringProviderTagValueForSQL() {
    return Fakes::record(QStringLiteral("QX_ADO_GetConnectionStringProviderTagValueForSQL"), {});
  }
  Q_INVOKABLE QVariant QX_ADO_GetConnectionStringIntegratedSecurityComplete(const QString& provider) {
    return Fakes::record(QStringLiteral("QX_ADO_GetConnectionStringIntegratedSecurityComplete"), {provider});
  }
  Q_INVOKABLE QVariant QX_ADO_GetConnectionStringProviderIsSQL(const QString& provider) {
    return Fakes::record(QStringLiteral("QX_ADO_GetConnectionStringProviderIsSQL"), {provider});
  }
  Q_INVOKABLE QVariant QX_ADO_SQLServerExclusiveAccessCheckConnStr(const QString& connection) {
    return Fakes::record(QStringLiteral("QX_ADO_SQLServerExclusiveAccessCheckConnStr"), {connection});
  }
  Q_INVOKABLE QVariant QX_ADO_SQLServerExclusiveAccessCheckConnStr2(const QString& connection, qint16 flags,
                                                                    qint32 accept) {
    return Fakes::record(QStringLiteral("QX_ADO_SQLServerExclusiveAccessCheckConnStr2"), {connection, flags, accept});
  }
};

// The diagram export members: width and height come back as 640 x 480.
class FakeDiagramExport : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qint32 QX_DiagramToBitmap(qint32 id, const QString& file, qint32& width, qint32& height,
                                        qint32 maxPixelWidth) {
    return sized(QStringLiteral("QX_DiagramToBitmap"), id, file, width, height, maxPixelWidth);
  }
  Q_INVOKABLE qint32 QX_DiagramToJPEGNoErrStr(qint32 id, const QString& file, qint32& width, qint32& height,
                                              qint32 maxPixelWidth) {
    return sized(QStringLiteral("QX_DiagramToJPEGNoErrStr"), id, file, width, height, maxPixelWidth);
  }
  Q_INVOKABLE qint32 QX_DiagramToPNGNoErrStr(qint32 id, const QString& file, qint32& width, qint32& height,
                                             qint32 maxPixelWidth) {
    return sized(QStringLiteral("QX_DiagramToPNGNoErrStr"), id, file, width, height, maxPixelWidth);
  }
  Q_INVOKABLE qint32 QX_DiagramToSVGNoErrStr(qint32 id, const QString& file) {
    return Fakes::record(QStringLiteral("QX_DiagramToSVGNoErrStr"), {id, file}).toInt();
  }

 private:
  static qint32 sized(const QString& member, qint32 id, const QString& file, qint32& width, qint32& height,
                      qint32 maxPixelWidth) {
    const qint32 result = Fakes::record(member, {id, file, width, height, maxPixelWidth}).toInt();
    width = 640;
    height = 480;
    return result;
  }
};

inline void registerFakes() {
  Fakes::reset();
  qx::win::MessageBoxService::reset();
  qx::com::registerClass<FakeCommonDlg>(QStringLiteral("QXUtils.QXCommonDlg"));
  qx::com::registerClass<FakeAdoUtilities>(QStringLiteral("QXUtils.QX_ADO_Utilities"));
  qx::com::registerClass<FakeDiagramExport>(QStringLiteral("QXUtils.QXUtilities"));
}

// The texts of the message boxes shown so far.
inline QStringList shownMessages() {
  QStringList texts;
  for (const qx::win::MessageBoxRecord& r : qx::win::MessageBoxService::recorded()) texts << r.request.text;
  return texts;
}

}  // namespace qx::native::test
