// The IMF engine object: the product, its language builds, fonts and logs.
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QFont>

namespace qx::engine {

using namespace imf;

namespace {

// The product's name: its settings section and its caption.
const QString kProductName = QStringLiteral("Modelhall");

// Font kinds (QXFontNames) and their sizes in points.
qint32 fontSize(qint32 kind) {
  switch (kind) {
    case 1: return 9;   // dialogs
    case 2: return 10;  // reports
    case 3: return 10;  // texts
    case 4: return 9;   // trees
    case 5: return 8;   // symbols
    default: return 0;
  }
}

QString fontFamily() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QGuiApplication::font().family();
  return QStringLiteral("Sans Serif");
}

qint32 buildFlag(qint32& out, bool on) {
  out = flag(on);
  return IME_OK;
}

}  // namespace

qint32 ImfEngine::impl_QXGetQXFileName(QString& pbsFileNameRet, qint32 cbFileNameRet) {
  const QString file = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
  setText(pbsFileNameRet, file, cbFileNameRet);
  return file.isEmpty() ? IME_FILENOTFOUND : IME_OK;
}

qint32 ImfEngine::impl_QXGetQXVersion(QString& pbsVersion, qint32 wVersionSize) {
  setText(pbsVersion, QStringLiteral(QX_ENGINE_VERSION), wVersionSize);
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetMainQXHelpFile(QString& pbsHelpFile, qint32 dwValueMax) {
  // The program's help is the shell's help service; the engine brings no help file.
  setText(pbsHelpFile, QString(), dwValueMax);
  return IME_FILENOTFOUND;
}

qint32 ImfEngine::impl_QXGetQXFont(qint32 iFontToGet, QString& lpszFontNameRet, qint32 wFontNameMax,
                                   qint32& lpwFontSizeRet) {
  const qint32 size = fontSize(iFontToGet);
  lpwFontSizeRet = size;
  setText(lpszFontNameRet, size ? fontFamily() : QString(), wFontNameMax);
  return size ? IME_OK : IME_INVALIDVALUE;
}

qint32 ImfEngine::impl_QXGetWordStyleName(qint32 iStyleToGet, QString& lpszStyleNameRet, qint32 wStyleNameMax) {
  static const char* const styles[] = {"", "Normal", "Heading 1", "Heading 2"};
  const bool ok = iStyleToGet >= 1 && iStyleToGet <= 3;
  setText(lpszStyleNameRet, ok ? QLatin1String(styles[iStyleToGet]) : QString(), wStyleNameMax);
  return ok ? IME_OK : IME_INVALIDVALUE;
}

qint32 ImfEngine::impl_QXGetProductIniFileName(QString& pbsIniFileNameRet, qint32 cbIniFileNameMax) {
  // The product keeps its settings in the program's settings store, not in a file of its own.
  setText(pbsIniFileNameRet, QString(), cbIniFileNameMax);
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetProductIniSectionName(QString& pbsIniSectionNameRet, qint32 cbIniSectionNameMax) {
  setText(pbsIniSectionNameRet, kProductName, cbIniSectionNameMax);
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetProductCaption(QString& pbsProductCaptionRet, qint32 cbProductCaptionMax) {
  setText(pbsProductCaptionRet, kProductName, cbProductCaptionMax);
  return IME_OK;
}

qint32 ImfEngine::impl_QXIsJapaneseVersion(qint32& lpdwVer) { return buildFlag(lpdwVer, state().switches().japanese); }
qint32 ImfEngine::impl_QXIsKoreanVersion(qint32& lpdwVer) { return buildFlag(lpdwVer, state().switches().korean); }
qint32 ImfEngine::impl_QXIsOldChineseVersion(qint32& lpdwVer) { return buildFlag(lpdwVer, state().switches().oldChinese); }
qint32 ImfEngine::impl_QXIsNewChineseVersion(qint32& lpdwVer) { return buildFlag(lpdwVer, state().switches().newChinese); }
qint32 ImfEngine::impl_QXIsDoubleByteVersion(qint32& lpdwVer) { return buildFlag(lpdwVer, state().switches().doubleByte); }

qint32 ImfEngine::impl_QXWriteAnyLog(const QString& bsLogFileName, const QString& bsString) {
  if (bsLogFileName.trimmed().isEmpty()) return IME_INVALIDOUTPUTFILE;
  QFile log(bsLogFileName);
  if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return IME_UNABLETOWRITEOUTPUT;
  const QByteArray line = (bsString + QLatin1Char('\n')).toUtf8();
  return log.write(line) == line.size() ? IME_OK : IME_UNABLETOWRITEOUTPUT;
}

// No licensed add-on method ships with this system: no method switch is ever on.
qint32 ImfEngine::impl_QXGetQXMethodActive(const QString& bsMethodName, qint32& lpdwActive) {
  Q_UNUSED(bsMethodName);
  lpdwActive = 0;
  return IME_OK;
}

}  // namespace qx::engine
