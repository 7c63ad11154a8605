#pragma once
// A small LDAP server for the directory tests: it listens on 127.0.0.1 (a port of its own
// choosing), answers binds, base searches and subtree searches from a directory held in
// memory, and records every search filter it receives, written back as filter text. Filters
// may use "&", "|", "!", equality and presence; equality ignores letter case, and
// (objectCategory=x) matches a category "CN=x,...", as a directory server with object
// categories does.
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

namespace qx::utils::test {

class FakeLdapServer {
 public:
  struct Entry {
    QString dn;  // "" for the root entry
    QHash<QString, QStringList> attributes;
  };

  explicit FakeLdapServer(QList<Entry> entries);
  ~FakeLdapServer();
  FakeLdapServer(const FakeLdapServer&) = delete;
  FakeLdapServer& operator=(const FakeLdapServer&) = delete;

  QString url() const;
  // The filters received, in order.
  QStringList filters() const;
  // Subtree searches answer "unwilling to perform" from now on.
  void failSubtreeSearches(bool on) { m_failSubtree = on; }

 private:
  void run();

  QList<Entry> m_entries;
  int m_listener = -1;
  quint16 m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_failSubtree{false};
  mutable QMutex m_lock;
  QStringList m_filters;
  std::thread m_thread;
};

// A port of 127.0.0.1 that nothing listens on (taken and given back at once).
quint16 closedLoopbackPort();

}  // namespace qx::utils::test
