/*
 * Shows a small window at the mouse with icon, title and short title for a list of links. show()
 * notes what is wanted and requests what the cache lacks; each answer fills its cache entry and
 * calls tryShow(), which opens the window once all entries and icons are there. Results stay
 * cached until clear().
 */
#include "platform/engine/components/oslc/OslcPreview.h"

#include "platform/engine/components/oslc/OslcHttp.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include <utility>

namespace qx::oslc {
namespace {

bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

QLabel* plainLabel(const QString& text) {
  auto* label = new QLabel;
  // The titles come from a provider; as plain text, markup in them is displayed and not
  // interpreted.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

// The window: gone when the mouse is no longer over it (or near its point) or after its lifetime.
class PreviewWindow : public QFrame {
 public:
  PreviewWindow() : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setObjectName(QStringLiteral("OSLCLinkPreview"));
    QTimer::singleShot(LinkPreviews::kLifetimeMs, this, &QWidget::close);
    auto* watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, [this] {
      // The margin and the timer cover a mouse that never enters the window, for which no leave
      // event would come.
      const QRect around = geometry().adjusted(-LinkPreviews::kNearPixels, -LinkPreviews::kNearPixels,
                                               LinkPreviews::kNearPixels, LinkPreviews::kNearPixels);
      if (!around.contains(QCursor::pos())) close();
    });
    watch->start(200);
  }

 protected:
  void leaveEvent(QEvent*) override { close(); }
};

}  // namespace

LinkPreviews::LinkPreviews(HttpClient& http) : m_http(http) {}

LinkPreviews::~LinkPreviews() { close(); }

void LinkPreviews::close() {
  if (m_window) m_window->close();
}

void LinkPreviews::clear() {
  close();
  m_cache.clear();
  // Answers still to come find no cache entry and are dropped.
  m_wanted.clear();
}

bool LinkPreviews::show(const QStringList& urls, const QPoint& at) {
  close();
  m_wanted.clear();
  if (urls.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  m_wanted = urls;
  m_wanted.removeDuplicates();
  m_at = at;
  for (const QString& url : m_wanted)
    if (!m_cache.contains(url)) fetch(url);
  tryShow();
  return true;
}

void LinkPreviews::fetch(const QString& url) {
  // The unfinished entry goes in before the request, so a second show() does not ask again and the
  // callback can tell whether the cache was cleared.
  m_cache.insert(url, Entry{});
  m_http.getLater(QUrl(url), kCompactMediaType, this, [this, url](const HttpAnswer& answer) {
    if (!m_cache.contains(url)) return;  // cleared meanwhile
    Entry& e = m_cache[url];
    QString reason;
    if (!answer.ok || !readCompact(answer, &e.compact, &reason)) {
      // Cached like a real answer: the address is shown as the title and is not asked for again
      // until clear().
      e.compact = CompactResource{url, url, {}, {}};  // the address stands for what cannot be read
    } else if (!e.compact.icon.isEmpty() && sameOrigin(QUrl(e.compact.icon), QUrl(url))) {
      // Raises m_pendingIcons before the tryShow() below, so the window waits for the icon.
      fetchIcon(url);
    }
    e.done = true;
    tryShow();
  });
}

void LinkPreviews::fetchIcon(const QString& url) {
  ++m_pendingIcons;
  m_http.getLater(QUrl(m_cache[url].compact.icon), "image/png, image/*", this, [this, url](const HttpAnswer& answer) {
    // Counted down before the early return; otherwise a cleared cache would leave the count above
    // 0 and block later previews.
    --m_pendingIcons;
    if (!m_cache.contains(url)) return;
    // An icon that fails to arrive or load leaves the picture null, and the row appears without
    // one.
    if (answer.ok) m_cache[url].icon.loadFromData(answer.body);
    tryShow();
  });
}

void LinkPreviews::tryShow() {
  if (m_wanted.isEmpty() || m_window || m_pendingIcons > 0) return;
  for (const QString& url : m_wanted)
    if (!m_cache.value(url).done) return;
  // Emptied before the mouse check, so each show() gets one attempt and later answers do not open
  // a window.
  const QStringList wanted = std::exchange(m_wanted, {});
  // The mouse moved on while the answers came: the preview is no longer wanted.
  if ((QCursor::pos() - m_at).manhattanLength() > kNearPixels) return;
  auto* window = new PreviewWindow;
  auto* grid = new QGridLayout(window);
  grid->setContentsMargins(6, 4, 6, 4);
  int row = 0;
  for (const QString& url : wanted) {
    const Entry& e = m_cache[url];
    auto* icon = new QLabel;
    if (!e.icon.isNull()) icon->setPixmap(e.icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    grid->addWidget(icon, row, 0);
    QLabel* title = plainLabel(e.compact.title);
    title->setObjectName(QStringLiteral("title"));
    grid->addWidget(title, row, 1);
    QLabel* shortTitle = plainLabel(e.compact.shortTitle);
    shortTitle->setObjectName(QStringLiteral("shortTitle"));
    grid->addWidget(shortTitle, row, 2);
    ++row;
  }
  window->move(m_at);
  window->show();
  m_window = window;
}

}  // namespace qx::oslc
