#pragma once
// Link previews: a small frameless window at a screen point listing the linked resources by
// their compact representations (title, short title, icon). Every field comes from a provider,
// so it is shown as plain text; icons are fetched only from the resource's own origin, through
// the consumer's HTTP client and its limits. Fetches never block: the window appears when the
// answers are in (from the session's cache at once), unless the mouse has left the point or a
// newer preview was asked for meanwhile. It goes when the mouse leaves it or after a few seconds.
#include "platform/engine/components/oslc/OslcProviders.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace qx::oslc {

class HttpClient;

class LinkPreviews : public QObject {
 public:
  explicit LinkPreviews(HttpClient& http);
  ~LinkPreviews() override;

  // Asks for the preview of these resources at the point; false (and nothing shown) when there
  // are none or windows cannot be shown in this process.
  bool show(const QStringList& urls, const QPoint& at);
  // Forgets the cache and closes the window.
  void clear();

  QWidget* window() const { return m_window.data(); }
  static constexpr int kLifetimeMs = 6000;
  // How far the mouse may move from the point before an answer is no longer shown.
  static constexpr int kNearPixels = 16;

 private:
  struct Entry {
    CompactResource compact;
    QPixmap icon;
    bool done = false;
  };
  void fetch(const QString& url);
  void fetchIcon(const QString& url);
  void tryShow();
  void close();

  HttpClient& m_http;
  QHash<QString, Entry> m_cache;  // by resource URL, for the session
  QStringList m_wanted;
  QPoint m_at;
  int m_pendingIcons = 0;
  QPointer<QWidget> m_window;
};

}  // namespace qx::oslc
