/*
 * Answers LDAP requests over loopback TCP from entries held in memory, so directory code can be
 * tested against real sockets. The constructor opens the listener and starts a thread; run() there
 * collects bytes per client, cuts them into whole messages, decodes them with Reader and sends
 * back replies built from nested tlv() calls. Searches pass through evaluate(), which both matches
 * an entry and rebuilds the filter's text. The test's thread shares the recorded filters under a
 * mutex, and the stop and fail switches as atomics.
 */
#include "utils/network/tests/FakeLdapServer.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace qx::utils::test {
namespace {

// ---- BER, definite lengths only -------------------------------------------------------------

QByteArray length(qsizetype n) {
  // Below 128 the length is a single byte. Above that, a first byte with the high bit set gives
  // the number of length bytes, highest first: 300 becomes 82 01 2C.
  if (n < 128) return QByteArray(1, char(n));
  QByteArray digits;
  for (; n > 0; n >>= 8) digits.prepend(char(n & 0xFF));
  return char(0x80 | digits.size()) + digits;
}

QByteArray tlv(unsigned char tag, const QByteArray& content) { return char(tag) + length(content.size()) + content; }

// Writes the shortest two's complement form. The loop goes on until the rest is pure sign and the
// top bit agrees with it, so 128 becomes 00 80, as a lone 80 would read back as -128.
QByteArray integer(unsigned char tag, qint64 value) {
  QByteArray bytes;
  do {
    bytes.prepend(char(value & 0xFF));
    value >>= 8;
  } while (!((value == 0 && !(bytes.front() & 0x80)) || (value == -1 && (bytes.front() & 0x80))));
  return tlv(tag, bytes);
}

QByteArray octets(const QString& text) { return tlv(0x04, text.toUtf8()); }

struct Element {
  unsigned char tag = 0;
  QByteArray content;
};

// Reads the elements of a constructed element's content one by one.
class Reader {
 public:
  // Works on its own copy of the bytes, so the caller may change its buffer while reading goes on.
  explicit Reader(QByteArray data) : m_data(std::move(data)) {}
  bool atEnd() const { return m_pos >= m_data.size(); }
  Element next() {
    if (m_pos + 2 > m_data.size()) throw std::runtime_error("BER: short element");
    Element e;
    e.tag = static_cast<unsigned char>(m_data.at(m_pos++));
    qsizetype n = static_cast<unsigned char>(m_data.at(m_pos++));
    // Long form: the low seven bits count the length bytes that follow, the reverse of length().
    if (n & 0x80) {
      const int count = int(n & 0x7F);
      n = 0;
      for (int i = 0; i < count; ++i) n = (n << 8) | static_cast<unsigned char>(m_data.at(m_pos++));
    }
    if (m_pos + n > m_data.size()) throw std::runtime_error("BER: short content");
    e.content = m_data.mid(m_pos, n);
    m_pos += n;
    return e;
  }

 private:
  QByteArray m_data;
  qsizetype m_pos = 0;
};

qint64 toInteger(const QByteArray& bytes) {
  // Starting from -1 when the top bit is set extends the sign: FF 7F gives -1, then -256 | 7F =
  // -129. Empty content gives 0.
  qint64 value = bytes.isEmpty() || !(bytes.front() & 0x80) ? 0 : -1;
  for (const char b : bytes) value = (value << 8) | static_cast<unsigned char>(b);
  return value;
}

// The size of the first whole message in the buffer, 0 while it is incomplete.
qsizetype messageSize(const QByteArray& buffer) {
  // The header itself may arrive in pieces, so its size is tested before each part of it is read.
  // A message starting 30 0C is complete at 14 bytes.
  if (buffer.size() < 2) return 0;
  qsizetype n = static_cast<unsigned char>(buffer.at(1));
  qsizetype header = 2;
  if (n & 0x80) {
    const int count = int(n & 0x7F);
    if (buffer.size() < 2 + count) return 0;
    n = 0;
    for (int i = 0; i < count; ++i) n = (n << 8) | static_cast<unsigned char>(buffer.at(2 + i));
    header += count;
  }
  return buffer.size() >= header + n ? header + n : 0;
}

// ---- filters ---------------------------------------------------------------------------------

QString escaped(const QByteArray& value) {
  // These characters have a meaning in filter text, so a value holding them is written as a
  // backslash and two hex digits: "a*b" becomes "a\2ab".
  QString text;
  for (const char c : value) {
    switch (c) {
      case '*': text += QStringLiteral("\\2a"); break;
      case '(': text += QStringLiteral("\\28"); break;
      case ')': text += QStringLiteral("\\29"); break;
      case '\\': text += QStringLiteral("\\5c"); break;
      case '\0': text += QStringLiteral("\\00"); break;
      default: text += QChar::fromLatin1(c);
    }
  }
  return text;
}

using Attributes = QHash<QString, QStringList>;

QStringList valuesOf(const Attributes& attributes, const QString& name) {
  // Attribute names ignore letter case but the hash's keys do not, hence a scan instead of a
  // lookup. An absent attribute gives an empty list.
  for (auto it = attributes.begin(); it != attributes.end(); ++it)
    if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
  return {};
}

bool equals(const QString& attribute, const QString& stored, const QString& wanted) {
  if (stored.compare(wanted, Qt::CaseInsensitive) == 0) return true;
  // With wanted "person", a stored "CN=Person,CN=Schema" matches; the comma keeps "CN=Persons,..."
  // from matching.
  return attribute.compare(QStringLiteral("objectCategory"), Qt::CaseInsensitive) == 0 &&
         stored.startsWith(QStringLiteral("CN=") + wanted + u',', Qt::CaseInsensitive);
}

// Evaluates a filter element against an entry, and writes it back as text.
bool evaluate(const Element& filter, const Attributes& entry, QString& text) {
  switch (filter.tag) {
    case 0xA0:
    case 0xA1: {
      const bool all = filter.tag == 0xA0;
      text += all ? QStringLiteral("(&") : QStringLiteral("(|");
      // The starting value is the neutral one: an empty "&" is true and an empty "|" is false.
      bool result = all;
      Reader parts(filter.content);
      while (!parts.atEnd()) {
        // Each part is evaluated even when the result is already settled, because the call also
        // appends that part's text; a short circuit would cut the recorded filter.
        const bool r = evaluate(parts.next(), entry, text);
        result = all ? (result && r) : (result || r);
      }
      text += u')';
      return result;
    }
    case 0xA2: {
      text += QStringLiteral("(!");
      Reader inner(filter.content);
      const bool r = !evaluate(inner.next(), entry, text);
      text += u')';
      return r;
    }
    case 0xA3: {
      Reader pair(filter.content);
      const QString attribute = QString::fromUtf8(pair.next().content);
      const QByteArray value = pair.next().content;
      // The text is appended before the comparison, since the loop below returns at the first
      // match.
      text += u'(' + attribute + u'=' + escaped(value) + u')';
      for (const QString& stored : valuesOf(entry, attribute))
        if (equals(attribute, stored, QString::fromUtf8(value))) return true;
      return false;
    }
    case 0x87: {
      const QString attribute = QString::fromUtf8(filter.content);
      text += u'(' + attribute + QStringLiteral("=*)");
      // Presence of objectClass holds for any entry, even one that lists no such attribute, so
      // "(objectClass=*)" selects everything in scope.
      return attribute.compare(QStringLiteral("objectClass"), Qt::CaseInsensitive) == 0 ||
             !valuesOf(entry, attribute).isEmpty();
    }
    default:
      // Other filter kinds leave "(?)" in the recorded text and match nothing by themselves;
      // inside "!" that false turns into a match.
      text += QStringLiteral("(?)");
      return false;
  }
}

bool isBelow(const QString& dn, const QString& base) {
  // An empty base contains every entry. The leading comma makes the suffix start at a name
  // component: "CN=x,DC=a" lies below "DC=a".
  return base.isEmpty() || dn.compare(base, Qt::CaseInsensitive) == 0 ||
         dn.endsWith(u',' + base, Qt::CaseInsensitive);
}

QByteArray resultDone(unsigned char tag, int code, const QString& diagnostic = QString()) {
  // The body shared by LDAP responses: result code as an enumerated value, matched name (left
  // empty here), diagnostic text.
  return tlv(tag, integer(0x0A, code) + octets(QString()) + octets(diagnostic));
}

QByteArray message(qint64 id, const QByteArray& op) { return tlv(0x30, integer(0x02, id) + op); }

bool sendAll(int fd, const QByteArray& data) {
  qsizetype sent = 0;
  while (sent < data.size()) {
    // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a peer that has
    // gone away into an error return; otherwise SIGPIPE could end the test process.
    const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

}  // namespace

FakeLdapServer::FakeLdapServer(QList<Entry> entries) : m_entries(std::move(entries)) {
  // Every entry below the root names itself, as directory servers answer distinguishedName.
  for (Entry& e : m_entries)
    if (!e.dn.isEmpty()) e.attributes.insert(QStringLiteral("distinguishedName"), {e.dn});
  m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so the system picks a free one at bind; getsockname() then reads it back for
  // url().
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listener, 8) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("the test LDAP server cannot listen");
  m_port = ntohs(address.sin_port);
  // Started last: run() uses the listener at once, and clients can connect as soon as the
  // constructor returns.
  m_thread = std::thread([this] { run(); });
}

FakeLdapServer::~FakeLdapServer() {
  // run() sees the flag after its poll of at most 50 ms. The join comes before the close because
  // the thread still polls the listener until then.
  m_stop = true;
  m_thread.join();
  ::close(m_listener);
}

QString FakeLdapServer::url() const { return QStringLiteral("ldap://127.0.0.1:%1").arg(m_port); }

QStringList FakeLdapServer::filters() const {
  // Returns a copy under the lock, as the server thread may append meanwhile.
  QMutexLocker lock(&m_lock);
  return m_filters;
}

void FakeLdapServer::run() {
  std::map<int, QByteArray> clients;  // socket -> bytes received and not yet handled
  while (!m_stop) {
    // Rebuilt each round: slot 0 is the listener, the rest are clients. One accepted below gets an
    // empty buffer and is first polled in the next round.
    std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
    for (const auto& [fd, buffer] : clients) fds.push_back({fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
    if (fds[0].revents & POLLIN) {
      const int client = ::accept(m_listener, nullptr, nullptr);
      if (client >= 0) clients[client];
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const int fd = fds[i].fd;
      char chunk[4096];
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      bool open = n > 0;
      if (open) clients[fd].append(chunk, n);
      QByteArray& buffer = clients[fd];
      // One chunk may hold several messages or only part of one; an incomplete rest stays in the
      // buffer for the next round.
      while (open) {
        const qsizetype size = messageSize(buffer);
        if (size == 0) break;
        Reader outer(buffer.left(size));
        buffer.remove(0, size);
        Reader fields(outer.next().content);
        const qint64 id = toInteger(fields.next().content);
        const Element op = fields.next();
        // A bind succeeds whatever name and password it carries. Replies repeat the request's id,
        // by which the client pairs them.
        if (op.tag == 0x60) {  // bind
          open = sendAll(fd, message(id, resultDone(0x61, 0)));
        } else if (op.tag == 0x63) {  // search
          Reader request(op.content);
          const QString base = QString::fromUtf8(request.next().content);
          const qint64 scope = toInteger(request.next().content);
          // Read only to reach the filter behind them; the limits have no effect on the answer.
          for (int skip = 0; skip < 4; ++skip) request.next();  // deref, size, time, types only
          const Element filter = request.next();
          QStringList wanted;
          Reader attributeList(request.next().content);
          while (!attributeList.atEnd()) wanted << QString::fromUtf8(attributeList.next().content);

          QString text;
          // Run against an empty entry just for the text, so a search is recorded once however
          // many entries it visits, and before its reply is sent.
          evaluate(filter, {}, text);
          {
            QMutexLocker lock(&m_lock);
            m_filters << text;
          }
          // Base searches (scope 0) still work in this mode, so a client can read the root entry
          // and fail only afterwards. 53 is "unwilling to perform".
          if (scope != 0 && m_failSubtree) {
            open = sendAll(fd, message(id, resultDone(0x65, 53, QStringLiteral("no searching today"))));
            continue;
          }
          bool baseFound = false;
          QByteArray reply;
          for (const Entry& entry : m_entries) {
            // Any scope other than 0 is treated as the whole subtree, base included; the root
            // entry with its empty name appears only in base searches.
            const bool inScope = scope == 0 ? entry.dn.compare(base, Qt::CaseInsensitive) == 0
                                            : !entry.dn.isEmpty() && isBelow(entry.dn, base);
            // Noted before filtering, so a base that exists but does not match gives success with
            // no entries, not 32, "no such object".
            if (entry.dn.compare(base, Qt::CaseInsensitive) == 0) baseFound = true;
            QString ignored;
            if (!inScope || !evaluate(filter, entry.attributes, ignored)) continue;
            QByteArray attributes;
            for (auto it = entry.attributes.begin(); it != entry.attributes.end(); ++it) {
              // No requested names, or "*" among them, means all attributes.
              const bool all = wanted.isEmpty() || wanted.contains(QStringLiteral("*"));
              if (!all && !wanted.contains(it.key(), Qt::CaseInsensitive)) continue;
              QByteArray values;
              for (const QString& v : it.value()) values += octets(v);
              attributes += tlv(0x30, octets(it.key()) + tlv(0x31, values));
            }
            reply += message(id, tlv(0x64, octets(entry.dn) + tlv(0x30, attributes)));
          }
          reply += message(id, baseFound ? resultDone(0x65, 0) : resultDone(0x65, 32));
          open = sendAll(fd, reply);
        } else if (op.tag == 0x42) {  // unbind
          open = false;
        }
      }
      // Reached with open false after an unbind, a failed send, or a recv() that returned no data.
      // The buffer reference is not used past the erase.
      if (!open) {
        ::close(fd);
        clients.erase(fd);
      }
    }
  }
  for (const auto& [fd, buffer] : clients) ::close(fd);
}

// The socket is bound but never listens; port 0 lets the system choose a free number.
quint16 closedLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(s);
  return ntohs(address.sin_port);
}

}  // namespace qx::utils::test
