#include "main/infrastructure/ShellHelpers.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/gfx/Metafile.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/VbSettings.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <limits>
#include <optional>

namespace qx::main {
namespace {

// Whether a name is made of ASCII letters, digits and underscores only, as resource names are.
bool isResourceName(const QString& name) {
  if (name.isEmpty()) return false;
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_'))
      return false;
  }
  return true;
}

// A picture resource file of the program; nothing for a kind other than 0 and 1, a name that
// is no resource name, or a missing file. The command bars ask for some thousand of them, most
// missing, so the path is put together in one string.
qx::com::ObjectRef loadResourcePicture(const QString& name, qint32 kind) {
  if ((kind != 0 && kind != 1) || !isResourceName(name)) return {};
  const QString folder = GetAppPath();
  if (folder.isEmpty()) return {};
  const QLatin1StringView subFolder("data/resources/");
  const QLatin1StringView extension(kind == 1 ? ".ico" : ".bmp");
  QString wanted;
  wanted.reserve(folder.size() + 1 + subFolder.size() + name.size() + extension.size());
  wanted += folder;
  if (!wanted.endsWith(u'/')) wanted += u'/';
  wanted += subFolder;
  wanted += name.toLower();
  wanted += extension;
  const QString path = qx::win::findExistingPath(wanted);
  if (path.isEmpty()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  if (bytes.isEmpty()) return {};
  return qx::com::toObjectRef(qx::com::call(QXUtilitiesObject(), "QX_Util_PictureFromByteArray", {bytes}));
}

qx::com::ObjectRef loadIgnoringErrors(const QString& name, qint32 kind) {
  try {
    return loadResourcePicture(name, kind);
  } catch (const qx::com::ComError&) {
    return {};
  }
}

// Hands the target to the desktop's handler. A failure of the call itself (not a refusal) is
// shown in the platform's plain message box, in the quiet mode too.
bool openWithShell(const QString& target) {
  try {
    if (!IsOpenableTarget(target)) return false;
    return qx::win::ShellExecute(0, QStringLiteral("open"), target) > 32;
  } catch (const qx::com::ComError& e) {
    qx::win::MsgBox(e.description() + QStringLiteral("\r\n\r\n") + LocalString(314) + QString::number(e.number()),
                    qx::win::vbExclamation, LocalString(55022));
    return false;
  }
}

}  // namespace

namespace {
qint32& screenColourDepthOverride() {
  static qint32 depth = 0;
  return depth;
}
}  // namespace

qint32 GetScreenColourDepth() {
  if (screenColourDepthOverride() > 0) return screenColourDepthOverride();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->depth() : 0;
}

void setScreenColourDepthOverride(qint32 bitsPerPixel) { screenColourDepthOverride() = bitsPerPixel; }

qx::win::HWND GetTopLevelWindow(qx::win::HWND window) {
  while (window != 0) {
    const QWidget* widget = qx::ui::windowFromHandle(window);
    if (!widget || widget->isWindow()) break;
    window = qx::ui::handleOf(widget->parentWidget());
  }
  return window;
}

qx::com::ObjectRef CreatePictureFromHandle(quint32 metafile, qint32 width, qint32 height, bool plainMetafile) {
  if (metafile == 0) return {};
  try {
    std::optional<QPicture> drawing = qx::gfx::metafilePicture(metafile);
    if (!drawing) return {};
    if (plainMetafile) {
      // The drawing stretched over the extents (HIMETRIC, at 96 pixels per inch); a clear
      // rectangle over the whole frame makes the frame the picture's bounds.
      const auto pixels = [](qint32 himetric) { return int(std::lround(himetric * 96.0 / 2540.0)); };
      const QRect frame(0, 0, pixels(width), pixels(height));
      const QRect bounds = drawing->boundingRect();
      QPicture stretched;
      QPainter painter(&stretched);
      painter.setPen(Qt::NoPen);
      painter.fillRect(frame, Qt::transparent);
      if (!bounds.isEmpty() && !frame.isEmpty()) {
        painter.scale(double(frame.width()) / bounds.width(), double(frame.height()) / bounds.height());
        painter.translate(-bounds.topLeft());
        painter.drawPicture(0, 0, *drawing);
      }
      painter.end();
      drawing = stretched;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!drawing->save(&buffer)) return {};
    qx::com::ObjectRef picture =
        qx::com::toObjectRef(qx::com::call(QXUtilitiesObject(), "QX_Util_PictureFromByteArray", {bytes}));
    // The picture owns the drawing from now on.
    if (picture) qx::gfx::deleteMetafile(metafile);
    return picture;
  } catch (const qx::com::ComError&) {
    return {};
  }
}

qx::com::ObjectRef LoadIconSetPicture(qint32 number, qint32 kind) {
  const QString iconSet = startupSettings().gIconBase;
  const QString plain = QString::number(number);
  if (iconSet != u"ORG") {
    if (qx::com::ObjectRef picture = loadIgnoringErrors(iconSet + plain, kind)) return picture;
  }
  return loadIgnoringErrors(plain, kind);
}

void RefreshAllBrowsers() {
  QList<QPointer<QWidget>> forms;
  for (QWidget* w : QApplication::allWidgets()) forms.append(w);
  for (const QPointer<QWidget>& form : forms) {
    if (!form) continue;  // closed by an earlier refresh
    const QString kind = qx::com::className(form);
    if (kind == u"FBrowse") {
      paneOf<ClassicExplorerPane>(form.data()).RefreshAllTabs();
    } else if (kind == u"FViewBrowser") {
      paneOf<ViewsExplorerPane>(form.data()).RefreshViewBrowser();
    } else if (kind == u"FGeneric" || kind == u"FGenericMDI") {
      QObject* control = paneOf<GenericWindow>(form.data()).ctlUser();
      if (control && qx::com::className(control) == u"QXBrowser") paneOf<FrameworkBrowserControl>(control).Refresh();
    }
  }
}

void CountToolUsage(const QString& key) {
  // Every failure is ignored: the usage report is no reason to stop a command.
  try {
    if (toolCalls().CEPDisabled()) return;
    const QString application = LocalString(55898);
    const QString section = QStringLiteral("ToolUsage");
    const qint32 count = qx::vb::CLng(qx::win::GetSetting(application, section, key, QStringLiteral("0")));
    if (count == std::numeric_limits<qint32>::max()) return;  // would overflow
    qx::win::SaveSetting(application, section, key, QString::number(count + 1));
  } catch (const qx::com::ComError&) {
  }
}

bool OpenMailTo(const QString& address, const QString& subject, const QString& body) {
  QString url = address;
  if (url.left(7).toLower() != u"mailto:") url.prepend(QStringLiteral("mailto:"));
  if (!subject.isEmpty()) url += QStringLiteral("?subject=") + subject;
  if (!body.isEmpty()) url += (subject.isEmpty() ? QStringLiteral("?") : QStringLiteral("&")) + QStringLiteral("body=") + body;
  return openWithShell(url);
}

bool ShellOpen(const QString& target) { return openWithShell(target); }

bool IsOpenableTarget(const QString& target) {
  // A scheme has two or more characters: "C:" is a drive, not a scheme.
  static const QRegularExpression schemePattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]+):"));
  const QRegularExpressionMatch scheme = schemePattern.match(target);
  if (!scheme.hasMatch()) return !target.isEmpty();
  const QString name = scheme.captured(1).toLower();
  if (name == u"mailto") return true;
  if (name != u"http" && name != u"https") return false;
  // //[user@]host[:port] up to the first "/", "?" or "#".
  static const QRegularExpression authorityPattern(
      QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+://([^/?#]*)"));
  const QRegularExpressionMatch authority = authorityPattern.match(target);
  if (!authority.hasMatch()) return false;
  QString hostPort = authority.captured(1);
  hostPort = hostPort.mid(hostPort.lastIndexOf(u'@') + 1);  // without user information
  // The port follows the host; an IPv6 host is in brackets and holds colons of its own.
  const bool bracketed = hostPort.startsWith(u'[');
  const qsizetype hostEnd = bracketed ? hostPort.indexOf(u']') + 1 : 0;
  if (bracketed && hostEnd == 0) return false;
  const qsizetype colon = hostPort.indexOf(u':', hostEnd);
  const QString host = colon < 0 ? hostPort : hostPort.left(colon);
  if (host.isEmpty() || host == u"[]") return false;
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
  if (colon >= 0 && !digits.match(hostPort.mid(colon + 1)).hasMatch()) return false;
  return QUrl(target, QUrl::TolerantMode).isValid();
}

}  // namespace qx::main
