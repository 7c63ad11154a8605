/*
 * Reads this computer's network settings, reverse name lookups and account databases from the
 * kernel, the resolver configuration, /proc and the C library. Each query reads its source anew
 * and keeps no cache, so a changed file shows on the next call. The shared state is the set of
 * test overrides, behind one lock, and the C library's position in the account databases, behind
 * another. A query copies the override it needs under the first lock and does its slow work after
 * releasing it.
 */
#include "utils/network/NetworkPlatform.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <grp.h>
#include <pwd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

namespace qx::utils::net {
namespace {

struct TestSeams {
  QMutex lock;
  QString resolverConfigPath;
  std::function<std::optional<QString>(quint32)> lookup;
  QString passwdFile;
  QString groupFile;
};

TestSeams& seams() {
  static TestSeams s;
  return s;
}

QString resolverConfigPath() {
  QMutexLocker lock(&seams().lock);
  return seams().resolverConfigPath.isEmpty() ? QStringLiteral("/etc/resolv.conf") : seams().resolverConfigPath;
}

// The kernel's host name, whole.
QString fullHostName() {
  // The zeroed buffer is one byte longer than the size passed, so a terminator remains even when
  // the name is cut.
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return QString();
  return QString::fromUtf8(name);
}

struct ResolverConfig {
  QString domain;
  QStringList nameservers;
};

// A missing or unreadable file gives an empty configuration and no error; the callers have a
// fallback for each empty field.
ResolverConfig readResolverConfig() {
  ResolverConfig config;
  QFile file(resolverConfigPath());
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return config;
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
    const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
    if (words.size() < 2) continue;
    const QString keyword = words.at(0);
    if (keyword == u"nameserver") {
      in_addr address{};
      // An IPv6 server fails this conversion and is left out, as is a malformed address.
      if (inet_pton(AF_INET, words.at(1).toUtf8().constData(), &address) == 1) config.nameservers << words.at(1);
    } else if (keyword == u"domain" || keyword == u"search") {
      // The two exclude each other; the last one wins. The search list's first entry is the
      // local domain. The root domain "." names no domain.
      QString domain = words.at(1);
      while (domain.endsWith(u'.')) domain.chop(1);
      // "corp.example." is stored as "corp.example". A lone "." becomes empty, which clears an
      // earlier domain and makes hostDomain fall back to the host name.
      config.domain = domain;
    }
  }
  return config;
}

// Without a configured domain, the host "pc1.corp.example" gives "corp.example" and the host "pc1"
// gives an empty text.
QString hostDomain(const ResolverConfig& config) {
  if (!config.domain.isEmpty()) return config.domain;
  const QString host = fullHostName();
  const qsizetype dot = host.indexOf(u'.');
  return dot < 0 ? QString() : host.mid(dot + 1);
}

// The result 0 stands for a switch that is off and also for one that is absent, unreadable or not
// a number.
quint32 procSwitch(const char* path) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  bool ok = false;
  const quint32 value = QString::fromLatin1(file.readAll()).trimmed().toUInt(&ok);
  return ok ? value : 0;
}

std::optional<QString> systemLookup(quint32 address) {
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_addr.s_addr = address;
  char host[NI_MAXHOST] = {};
  // NI_NAMEREQD turns a missing name into a failure; without it the call would succeed and give
  // the address back as text.
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress, host, sizeof host,
                  nullptr, 0, NI_NAMEREQD) != 0)
    return std::nullopt;
  return QString::fromUtf8(host);
}

}  // namespace

std::optional<FixedInfo> getNetworkParams() {
  const QString host = fullHostName();
  if (host.isEmpty()) return std::nullopt;
  const ResolverConfig config = readResolverConfig();
  FixedInfo info;
  info.hostName = host.section(u'.', 0, 0);
  info.domainName = hostDomain(config);
  // The list must hold at least one entry, so an empty text takes the place of a missing server.
  info.dnsServers = config.nameservers.isEmpty() ? QStringList{QString()} : config.nameservers;
  info.enableRouting = procSwitch("/proc/sys/net/ipv4/ip_forward");
  info.enableProxy = procSwitch("/proc/sys/net/ipv4/conf/all/proxy_arp");
  return info;
}

QString systemDomainName() {
  const QString domain = hostDomain(readResolverConfig());
  return domain.isEmpty() ? fullHostName().section(u'.', 0, 0) : domain;
}

// inet_addr also accepts short forms: "10.1" converts as 10.0.0.1.
quint32 inetAddr(const QString& text) { return quint32(inet_addr(text.toUtf8().constData())); }

std::optional<QString> hostNameByAddress(quint32 address) {
  std::function<std::optional<QString>(quint32)> lookup;
  {
    QMutexLocker lock(&seams().lock);
    // The function is copied and called after the lock is released, so a slow lookup holds up no
    // other query, and a replacement may itself call the setters.
    lookup = seams().lookup;
  }
  return lookup ? lookup(address) : systemLookup(address);
}

void setResolverConfigPathForTests(const QString& path) {
  QMutexLocker lock(&seams().lock);
  seams().resolverConfigPath = path;
}

void setHostLookupForTests(std::function<std::optional<QString>(quint32)> lookup) {
  QMutexLocker lock(&seams().lock);
  seams().lookup = std::move(lookup);
}

// The enumeration calls of the databases keep their position in the C library: one walk at
// a time in this process.
QMutex& accountsLock() {
  // The mutex is never deleted, so a walk that runs while static objects are being destroyed still
  // finds it alive.
  static QMutex& m = *new QMutex;
  return m;
}

QList<LocalUser> localUsers() {
  QString file;
  {
    QMutexLocker lock(&seams().lock);
    file = seams().passwdFile;
  }
  // The overrides' lock is already released here. The two locks are never held together, so no
  // order between them can cause a deadlock.
  QMutexLocker lock(&accountsLock());
  QList<LocalUser> users;
  FILE* f = file.isEmpty() ? nullptr : std::fopen(QFile::encodeName(file).constData(), "r");
  if (file.isEmpty()) ::setpwent();
  else if (!f) return users;
  while (passwd* p = f ? ::fgetpwent(f) : ::getpwent()) users.append({QString::fromUtf8(p->pw_name), quint32(p->pw_gid)});
  if (f) std::fclose(f);
  else ::endpwent();
  return users;
}

QList<LocalGroup> localGroups() {
  QString file;
  {
    QMutexLocker lock(&seams().lock);
    file = seams().groupFile;
  }
  QMutexLocker lock(&accountsLock());
  QList<LocalGroup> groups;
  FILE* f = file.isEmpty() ? nullptr : std::fopen(QFile::encodeName(file).constData(), "r");
  if (file.isEmpty()) ::setgrent();
  else if (!f) return groups;
  // The entry lies in storage that the next call may overwrite, so its name and members are copied
  // before the loop goes on.
  while (group* g = f ? ::fgetgrent(f) : ::getgrent()) {
    LocalGroup entry{QString::fromUtf8(g->gr_name), quint32(g->gr_gid), {}};
    for (char** m = g->gr_mem; m && *m; ++m) entry.members.append(QString::fromUtf8(*m));
    groups.append(entry);
  }
  if (f) std::fclose(f);
  else ::endgrent();
  return groups;
}

// The first group that matches wins. With "staff" (gid 50) listing ann and bob, and eve and bob
// having gid 50 as primary group, the result is ann, bob, eve. Each list function releases the
// account lock before it returns, so the nested call to localUsers cannot block on it.
std::optional<QStringList> localGroupMembers(const QString& name) {
  for (const LocalGroup& g : localGroups()) {
    if (g.name.compare(name, Qt::CaseInsensitive) != 0) continue;
    QStringList members = g.members;
    for (const LocalUser& u : localUsers())
      if (u.gid == g.gid && !members.contains(u.name)) members.append(u.name);
    return members;
  }
  return std::nullopt;
}

void setAccountFilesForTests(const QString& passwdFile, const QString& groupFile) {
  QMutexLocker lock(&seams().lock);
  seams().passwdFile = passwdFile;
  seams().groupFile = groupFile;
}

}  // namespace qx::utils::net
