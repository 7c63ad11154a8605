#include "utils/network/LdapDirectory.h"

#include "utils/general/ProjectGlobals.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/com/OnDemandLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <ldap.h>

#include <functional>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace qx::utils::ldap {
namespace {

const QString kSource = QStringLiteral("Directory");
constexpr int kGlobalCatalogPort = 3268;
constexpr qint32 kDomainUnreachableText = 41143;

// The noreturn mark lets functions such as scopeOf end in a raise without a return value.
[[noreturn]] void raise(int number, const QString& description) {
  throw qx::com::ComError(number, description, kSource);
}

// The client library is opened when a directory is first used: most runs never use one.
#define QX_LDAP_FUNCTIONS(X)                                                                     \
  X(ldap_initialize) X(ldap_set_option) X(ldap_get_option) X(ldap_sasl_bind_s)                  \
  X(ldap_unbind_ext_s) X(ldap_search_ext_s) X(ldap_first_entry) X(ldap_next_entry)              \
  X(ldap_first_attribute) X(ldap_next_attribute) X(ldap_get_values_len) X(ldap_value_free_len) \
  X(ldap_get_dn) X(ldap_msgfree) X(ldap_memfree) X(ldap_err2string) X(ldap_url_parse)           \
  X(ldap_url_desc2str) X(ldap_free_urldesc) X(ldap_create_page_control) X(ldap_control_free)   \
  X(ldap_controls_free) X(ldap_control_find) X(ldap_parse_result)                              \
  X(ldap_parse_pageresponse_control) X(ber_free) X(ber_memfree) X(ldap_start_tls_s)             \
  X(ldap_sasl_interactive_bind_s)

// One member for each name in QX_LDAP_FUNCTIONS: the same list declares the members here and
// resolves them in lib(), so a function has to be in the list before it can be called.
struct LdapLibrary {
  QX_LDAP_FUNCTIONS(QX_ON_DEMAND_MEMBER)
  int* optionOn = nullptr;  // what LDAP_OPT_ON points at (a variable of lber)
  QString error;
};

// The library's functions; a library that cannot be loaded fails the directory call that
// needed it with kDirectoryError and the loader's reason.
const LdapLibrary& lib() {
  // Initialised once per process, so a failed load is remembered: each later call raises the same
  // error without trying again.
  static const LdapLibrary library = qx::com::openOnDemand<LdapLibrary>(
      QX_LDAP_SONAME, [](qx::com::OnDemandLibrary& library, LdapLibrary& table) {
        QX_LDAP_FUNCTIONS(QX_ON_DEMAND_RESOLVE)  // its functions and those of lber
        library.resolve(table.optionOn, "ber_pvt_opt_on");
      });
  if (!library.error.isEmpty()) raise(kDirectoryError, library.error);
  return library;
}

QString domainUnreachableText() {
  // The description the directory members recognise; a missing string table leaves a plain text.
  try {
    return qx::vb::CStr(qx::com::call(g_objResource(), "GetLocalString", {kDomainUnreachableText}));
  } catch (const qx::com::ComError&) {
    return QStringLiteral("The domain cannot be contacted.");
  }
}

// A timeout on the client's side counts as unreachable. The server's own time-limit code is not
// among these and ends as kDirectoryError.
bool isUnreachable(int rc) { return rc == LDAP_SERVER_DOWN || rc == LDAP_CONNECT_ERROR || rc == LDAP_TIMEOUT; }

// The library's text of the code, with the server's or the library's diagnostic when it has one.
QString describe(LDAP* ld, int rc) {
  QString description = QString::fromUtf8(lib().ldap_err2string(rc));
  char* diagnostic = nullptr;
  if (ld && lib().ldap_get_option(ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &diagnostic) == LDAP_OPT_SUCCESS && diagnostic) {
    if (*diagnostic) description += QStringLiteral(": ") + QString::fromUtf8(diagnostic);
    // The option hands out an allocated copy, which is freed even when it is empty.
    lib().ldap_memfree(diagnostic);
  }
  return description;
}

// An unreachable server is reported by name only if the path names one; without a server the
// domain itself counts as not found. The connection may be null, in which case describe leaves out
// the diagnostic.
[[noreturn]] void raiseFailure(LDAP* ld, int rc, const DirectoryPath& path) {
  if (isUnreachable(rc)) {
    if (path.server.isEmpty()) raise(kNoSuchDomain, domainUnreachableText());
    raise(kServerDown, QStringLiteral("The directory server %1 cannot be reached.").arg(path.server));
  }
  raise(kDirectoryError, describe(ld, rc));
}

// The first URL of the client's default server list, "" when none is configured.
QString defaultServerUrl() {
  char* uri = nullptr;
  if (lib().ldap_get_option(nullptr, LDAP_OPT_URI, &uri) != LDAP_OPT_SUCCESS || !uri) return QString();
  const QString list = QString::fromUtf8(uri);
  lib().ldap_memfree(uri);
  return list.section(QRegularExpression(QStringLiteral("[\\s,]+")), 0, 0, QString::SectionSkipEmpty);
}

// The URL with another port.
QString withPort(const QString& url, int port) {
  // Parsing and rebuilding keeps the scheme and host and replaces only the port. A URL the library
  // cannot parse gives "".
  LDAPURLDesc* desc = nullptr;
  if (lib().ldap_url_parse(url.toUtf8().constData(), &desc) != LDAP_URL_SUCCESS || !desc) return QString();
  desc->lud_port = port;
  char* text = lib().ldap_url_desc2str(desc);
  lib().ldap_free_urldesc(desc);
  if (!text) return QString();
  const QString result = QString::fromUtf8(text);
  lib().ldap_memfree(text);
  return result;
}

// Owns a search result. The library can hand one out along with an error code, so the destructor
// frees it also when raiseFailure throws.
struct Message {
  LDAPMessage* p = nullptr;
  ~Message() {
    if (p) lib().ldap_msgfree(p);
  }
};

Attributes readAttributes(LDAP* ld, LDAPMessage* entry) {
  Attributes attributes;
  BerElement* ber = nullptr;
  for (char* name = lib().ldap_first_attribute(ld, entry, &ber); name; name = lib().ldap_next_attribute(ld, entry, ber)) {
    QStringList values;
    if (berval** list = lib().ldap_get_values_len(ld, entry, name)) {
      // The length is passed because values are counted, not NUL-terminated; the list itself ends
      // with a null pointer.
      for (berval** v = list; *v; ++v) values << QString::fromUtf8((*v)->bv_val, qsizetype((*v)->bv_len));
      lib().ldap_value_free_len(list);
    }
    attributes.add(QString::fromUtf8(name), values);
    lib().ldap_memfree(name);
  }
  // The 0 frees only the iterator: the buffer it walks belongs to the message.
  if (ber) lib().ber_free(ber, 0);
  return attributes;
}

QString entryDn(LDAP* ld, LDAPMessage* entry) {
  char* dn = lib().ldap_get_dn(ld, entry);
  const QString text = dn ? QString::fromUtf8(dn) : QString();
  if (dn) lib().ldap_memfree(dn);
  return text;
}

// Attribute names as the library takes them: a NULL-ended list of C strings.
struct AttributeList {
  QList<QByteArray> names;
  QList<char*> pointers;
  // adsPath is left out because no server holds it: bindObject and search build it from the
  // entry's dn.
  explicit AttributeList(const QStringList& list) {
    for (const QString& name : list)
      if (name.compare(QStringLiteral("adsPath"), Qt::CaseInsensitive) != 0) names << name.toUtf8();
    // Only the name wanted: ask for no attributes at all.
    if (names.isEmpty() && !list.isEmpty()) names << QByteArrayLiteral(LDAP_NO_ATTRS);
    // The pointers lead into the buffers of the finished names, so the names must not change while
    // the library uses the list.
    for (QByteArray& n : names) pointers << n.data();
    pointers << nullptr;
  }
  // Null, for an empty request, makes the library ask for all user attributes.
  char** get() { return names.isEmpty() ? nullptr : pointers.data(); }
};

int scopeOf(const QString& scope) {
  if (scope.compare(QStringLiteral("base"), Qt::CaseInsensitive) == 0) return LDAP_SCOPE_BASE;
  if (scope.compare(QStringLiteral("onelevel"), Qt::CaseInsensitive) == 0) return LDAP_SCOPE_ONELEVEL;
  if (scope.compare(QStringLiteral("subtree"), Qt::CaseInsensitive) == 0) return LDAP_SCOPE_SUBTREE;
  raise(kDirectoryError, QStringLiteral("Unknown search scope: %1").arg(scope));
}

QString searchBaseOf(const DirectoryPath& path) {
  // The root entry of a server is read with an empty base; rootDSE is only its name in paths.
  return path.dn.compare(QStringLiteral("rootDSE"), Qt::CaseInsensitive) == 0 ? QString() : path.dn;
}

DirectoryPath parseOrRaise(const QString& path) {
  const std::optional<DirectoryPath> parsed = parsePath(path);
  // parsePath gives nothing for a text without a known provider; one with a provider but no "://"
  // has already raised kBadPathName.
  if (!parsed) raise(kInvalidSyntax, QStringLiteral("Invalid syntax: %1").arg(path));
  return *parsed;
}

}  // namespace

// Puts a text into a search filter as a literal value: "a*(b)" becomes "a\2a\28b\29", so its
// characters cannot act as wildcards or filter syntax. Apply it to single values, not to a whole
// filter, whose own parentheses would be escaped too.
QString escapeFilterValue(const QString& value) {
  QString escaped;
  escaped.reserve(value.size());
  for (const QChar c : value) {
    switch (c.unicode()) {
      case u'*': escaped += QStringLiteral("\\2a"); break;
      case u'(': escaped += QStringLiteral("\\28"); break;
      case u')': escaped += QStringLiteral("\\29"); break;
      case u'\\': escaped += QStringLiteral("\\5c"); break;
      case 0: escaped += QStringLiteral("\\00"); break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::optional<DirectoryPath> parsePath(const QString& path) {
  DirectoryPath parsed;
  for (const QString& provider : {QStringLiteral("LDAP"), QStringLiteral("GC")}) {
    if (!path.startsWith(provider + u':')) continue;
    if (!path.startsWith(provider + QStringLiteral("://")))
      raise(kBadPathName, QStringLiteral("The directory path is not valid: %1").arg(path));
    parsed.provider = provider;
  }
  if (parsed.provider.isEmpty()) return std::nullopt;
  const QString rest = path.mid(parsed.provider.size() + 3);
  // The first "/" that is not written "\/" ends a server name.
  qsizetype slash = -1;
  for (qsizetype i = 0; i < rest.size(); ++i) {
    if (rest.at(i) == u'\\') {
      // Skips the character after a backslash as well, so an escaped slash is not taken for the
      // separator.
      ++i;
      continue;
    }
    if (rest.at(i) == u'/') {
      slash = i;
      break;
    }
  }
  QString dn = rest;
  // An equals sign before the slash means that the slash belongs to a dn, as in "CN=a/b,DC=x", and
  // that no server was given.
  if (slash >= 0 && !rest.left(slash).contains(u'=')) {
    parsed.server = rest.left(slash);
    dn = rest.mid(slash + 1);
    if (parsed.server.isEmpty()) raise(kBadPathName, QStringLiteral("The directory path is not valid: %1").arg(path));
  }
  parsed.dn = dn.replace(QStringLiteral("\\/"), QStringLiteral("/"));
  return parsed;
}

// The reverse of parsePath: slashes in the dn are escaped again, so "CN=a/b" is written "CN=a\/b"
// and parses back to the same dn.
QString formatPath(const DirectoryPath& path) {
  QString text = path.provider + QStringLiteral("://");
  if (!path.server.isEmpty()) text += path.server + u'/';
  return text + QString(path.dn).replace(u'/', QStringLiteral("\\/"));
}

QString serverUrl(const DirectoryPath& path) {
  const bool catalog = path.provider == u"GC";
  if (path.server.isEmpty()) {
    // An empty URL leaves the choice to the client library's configured default server.
    if (!catalog) return QString();
    // The global catalog is sought on the default server's host, but on its own port; localhost
    // stands in when no usable default is configured.
    const QString base = defaultServerUrl();
    const QString url = withPort(base.isEmpty() ? QStringLiteral("ldap://localhost") : base, kGlobalCatalogPort);
    return url.isEmpty() ? QStringLiteral("ldap://localhost:%1").arg(kGlobalCatalogPort) : url;
  }
  // A closing bracket at the end means a bare IPv6 address, whose colons are no port: "[::1]" has
  // none, "[::1]:389" and "dc1:389" have one.
  const bool hasPort = path.server.contains(u':') && !path.server.endsWith(u']');
  return QStringLiteral("ldap://") + path.server +
         (catalog && !hasPort ? QStringLiteral(":%1").arg(kGlobalCatalogPort) : QString());
}

// Names are stored in lower case because attribute names ignore case; values of a name that comes
// twice are joined to the first ones.
void Attributes::add(const QString& name, const QStringList& values) { m_values[name.toLower()] += values; }
bool Attributes::contains(const QString& name) const { return m_values.contains(name.toLower()); }
QStringList Attributes::values(const QString& name) const { return m_values.value(name.toLower()); }
QString Attributes::value(const QString& name) const {
  const QStringList list = values(name);
  return list.isEmpty() ? QString() : list.first();
}

QString DirectoryObject::get(const QString& name) const {
  // An absent property is an error here, while Attributes::value gives an empty text for it.
  if (!attributes.contains(name))
    raise(kPropertyNotFound, QStringLiteral("The directory object has no property %1.").arg(name));
  return attributes.value(name);
}

namespace {

// The product setting of the directory section; "" when absent or unreadable.
QString directorySetting(const QString& key) {
  QString value;
  try {
    g_objUtilities()->QXGetSetting(key, value, 1024, QStringLiteral("Directory"));
  } catch (const qx::com::ComError&) {
    value.clear();
  }
  return value.trimmed();
}

constexpr qint64 kMostPasswordFileBytes = 4096;

// The first line of a password file that only its owner, the user, may read or write.
QByteArray readPasswordFile(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::stat(name.constData(), &st) != 0)
    raise(kDirectoryError, QStringLiteral("The directory password file %1 cannot be read.").arg(path));
  // The size is checked before reading, so a longer file is refused and not cut to a wrong
  // password.
  if (!S_ISREG(st.st_mode) || st.st_size > kMostPasswordFileBytes)
    raise(kDirectoryError, QStringLiteral("The directory password file %1 is not a small regular file.").arg(path));
  // Any permission bit for the group or for others refuses the file: mode 600 passes, 640 does
  // not.
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)))
    raise(kDirectoryError, QStringLiteral("The directory password file %1 may be read or changed by others: make it "
                                          "its owner's only (chmod 600).")
                               .arg(path));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    raise(kDirectoryError, QStringLiteral("The directory password file %1 cannot be read.").arg(path));
  const QByteArray text = file.read(kMostPasswordFileBytes);
  const qsizetype end = text.indexOf('\n');
  QByteArray line = end < 0 ? text : text.left(end);
  // A file with Windows line ends would otherwise add a carriage return to the password.
  if (line.endsWith('\r')) line.chop(1);
  return line;
}

// A SASL bind that asks nothing: a mechanism that needs an answer (a name, a password) fails
// instead of prompting.
int noPrompts(LDAP*, unsigned, void*, void*) { return LDAP_SUCCESS; }

bool isEncryptedUrl(const QString& url) { return url.startsWith(QLatin1String("ldaps://"), Qt::CaseInsensitive); }

}  // namespace

// A SASL mechanism takes precedence, and then neither account nor password file is read. Without a
// mechanism and without BindDN the empty credentials are returned; an account without a password
// file is an error, not an anonymous bind.
Credentials userCredentials() {
  Credentials c;
  c.saslMechanism = directorySetting(QStringLiteral("SaslMechanism"));
  if (!c.saslMechanism.isEmpty()) return c;
  c.bindDn = directorySetting(QStringLiteral("BindDN"));
  if (c.bindDn.isEmpty()) return c;
  const QString file = directorySetting(QStringLiteral("PasswordFile"));
  if (file.isEmpty())
    raise(kDirectoryError, QStringLiteral("The directory account %1 has no password file in the settings.").arg(c.bindDn));
  c.password = readPasswordFile(file);
  return c;
}

namespace {

// Binds the connection: anonymously, by SASL, or as the account with its password over an
// encrypted connection only.
int bindAs(LDAP* ld, const QString& url, const Credentials& c) {
  if (c.anonymous()) {
    berval none{0, nullptr};
    return lib().ldap_sasl_bind_s(ld, nullptr, LDAP_SASL_SIMPLE, &none, nullptr, nullptr, nullptr);
  }
  if (!isEncryptedUrl(url)) {
    const int rc = lib().ldap_start_tls_s(ld, nullptr, nullptr);
    if (rc != LDAP_SUCCESS && c.saslMechanism.isEmpty()) {
      // Returned as a code so that connection() reports an unreachable server and not missing
      // encryption.
      if (rc == LDAP_SERVER_DOWN) return rc;
      // No password in the clear, nor to a server whose certificate is not trusted.
      raise(kDirectoryError, QStringLiteral("No encrypted connection to the directory server (%1), so the password of "
                                            "%2 is not sent.")
                                 .arg(describe(ld, rc), c.bindDn));
    }
  }
  if (!c.saslMechanism.isEmpty())
    return lib().ldap_sasl_interactive_bind_s(ld, nullptr, c.saslMechanism.toUtf8().constData(), nullptr, nullptr,
                                              LDAP_SASL_QUIET, noPrompts, nullptr);
  // The library wants a writable pointer. Taking data() detaches this copy, so the wipe below
  // clears only the copy and leaves the session's credentials usable for the next connection.
  QByteArray secret = c.password;
  berval password{ber_len_t(secret.size()), secret.data()};
  const int rc = lib().ldap_sasl_bind_s(ld, c.bindDn.toUtf8().constData(), LDAP_SASL_SIMPLE, &password, nullptr,
                                        nullptr, nullptr);
  secret.fill('\0');
  return rc;
}

}  // namespace

// The open connections of one session, keyed by URL. An entry is bound and ready for use, and is
// closed when the session ends.
struct Session::Connections {
  QHash<QString, LDAP*> byUrl;
  std::function<Credentials()> credentials;

  ~Connections() {
    for (LDAP* ld : std::as_const(byUrl)) lib().ldap_unbind_ext_s(ld, nullptr, nullptr);
  }

  // The returned handle stays owned by the map, so callers must not unbind it.
  LDAP* connection(const DirectoryPath& path) {
    const QString url = serverUrl(path);
    if (LDAP* ld = byUrl.value(url)) return ld;
    LDAP* ld = nullptr;
    // This only prepares the handle; the network is first used in bindAs, where an unreachable
    // server shows up.
    int rc = lib().ldap_initialize(&ld, url.isEmpty() ? nullptr : url.toUtf8().constData());
    if (rc != LDAP_SUCCESS || !ld) raiseFailure(nullptr, rc == LDAP_SUCCESS ? LDAP_LOCAL_ERROR : rc, path);
    // StartTLS, SASL and controls such as paging need protocol version 3, so it is set before the
    // bind.
    const int version = LDAP_VERSION3;
    lib().ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    lib().ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    try {
      rc = bindAs(ld, url.isEmpty() ? defaultServerUrl() : url, credentials());
    } catch (...) {
      lib().ldap_unbind_ext_s(ld, nullptr, nullptr);
      throw;
    }
    if (rc != LDAP_SUCCESS) {
      try {
        // Raised while the connection is still open because the error text reads its diagnostic;
        // only then is it unbound.
        raiseFailure(ld, rc, path);
      } catch (...) {
        lib().ldap_unbind_ext_s(ld, nullptr, nullptr);
        throw;
      }
    }
    // Stored only after a successful bind, so a failed one is tried afresh at the next call.
    byUrl.insert(url, ld);
    return ld;
  }
};

Session::Session() : m_connections(std::make_unique<Connections>()) {
  // Reads the settings at the first connection and keeps the result for the session's other
  // servers. If reading raises, nothing is kept and the next connection tries again. The callback
  // holds this session's address.
  m_connections->credentials = [this] {
    if (!m_credentials) m_credentials = userCredentials();
    return *m_credentials;
  };
}

// Credentials given here fill the stored value in advance, so the settings are never consulted.
Session::Session(Credentials credentials) : Session() { m_credentials = std::move(credentials); }
// Defined here because destroying the connections needs their complete type.
Session::~Session() = default;

std::optional<DirectoryObject> Session::bindObject(const QString& path, const QStringList& attributes) {
  const DirectoryPath parsed = parseOrRaise(path);
  LDAP* ld = m_connections->connection(parsed);
  // The connection is shared with search, which may have left referral chasing switched on.
  lib().ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
  AttributeList names(attributes);
  Message result;
  const int rc = lib().ldap_search_ext_s(ld, searchBaseOf(parsed).toUtf8().constData(), LDAP_SCOPE_BASE,
                                   "(objectClass=*)", names.get(), 0, nullptr, nullptr, nullptr, LDAP_NO_LIMIT,
                                   &result.p);
  // A missing object is an answer, not an error: the caller gets an empty optional.
  if (rc == LDAP_NO_SUCH_OBJECT) return std::nullopt;
  if (rc != LDAP_SUCCESS) raiseFailure(ld, rc, parsed);
  LDAPMessage* entry = lib().ldap_first_entry(ld, result.p);
  if (!entry) return std::nullopt;
  DirectoryObject object;
  object.dn = entryDn(ld, entry);
  // The root entry has an empty dn, so its path keeps the form that was asked for; other objects
  // get the dn as the server spells it.
  object.adsPath = searchBaseOf(parsed).isEmpty() ? formatPath(parsed)
                                                  : formatPath({parsed.provider, parsed.server, object.dn});
  object.attributes = readAttributes(ld, entry);
  return object;
}

QList<Record> Session::search(const SearchRequest& request) {
  const DirectoryPath parsed = parseOrRaise(request.base);
  LDAP* ld = m_connections->connection(parsed);
  // Switching on needs the address resolved from the library, while "off" is a null pointer. Set
  // at each search because the connection is reused.
  lib().ldap_set_option(ld, LDAP_OPT_REFERRALS, request.chaseReferrals ? static_cast<void*>(lib().optionOn) : LDAP_OPT_OFF);
  const int scope = scopeOf(request.scope);
  AttributeList names(request.attributes);
  const QByteArray base = searchBaseOf(parsed).toUtf8();
  const QByteArray filter = request.filter.toUtf8();
  timeval limit{request.timeLimitSeconds, 0};

  QList<Record> records;
  QByteArray cookie;
  // One round per page. Without a page size there is a single round and no control is sent.
  for (;;) {
    LDAPControl* page = nullptr;
    if (request.pageSize > 0) {
      // The cookie tells the server where to go on; it is empty for the first page. The 0 below
      // marks the control as not critical, so a server without paging may ignore it and answer in
      // one piece.
      berval current{ber_len_t(cookie.size()), cookie.data()};
      const int rc = lib().ldap_create_page_control(ld, request.pageSize, &current, 0, &page);
      if (rc != LDAP_SUCCESS) raiseFailure(ld, rc, parsed);
    }
    LDAPControl* controls[] = {page, nullptr};
    Message result;
    const int rc = lib().ldap_search_ext_s(ld, base.constData(), scope, filter.constData(), names.get(), 0,
                                     page ? controls : nullptr, nullptr,
                                     request.timeLimitSeconds > 0 ? &limit : nullptr, LDAP_NO_LIMIT, &result.p);
    // Freed before the result code is looked at, because raiseFailure would skip it.
    if (page) lib().ldap_control_free(page);
    if (rc != LDAP_SUCCESS && rc != LDAP_SIZELIMIT_EXCEEDED) raiseFailure(ld, rc, parsed);

    for (LDAPMessage* entry = lib().ldap_first_entry(ld, result.p); entry; entry = lib().ldap_next_entry(ld, entry)) {
      Record record;
      record.adsPath = formatPath({parsed.provider, parsed.server, entryDn(ld, entry)});
      record.attributes = readAttributes(ld, entry);
      records << record;
    }
    // At the server's size limit the records received so far are returned as a partial result,
    // without an error.
    if (rc == LDAP_SIZELIMIT_EXCEEDED || request.pageSize <= 0) break;

    // The next page, while the server hands out a cookie.
    cookie.clear();
    LDAPControl** returned = nullptr;
    // The final 0 leaves the message alone; its owner frees it at the end of the round.
    if (lib().ldap_parse_result(ld, result.p, nullptr, nullptr, nullptr, nullptr, &returned, 0) == LDAP_SUCCESS &&
        returned) {
      if (LDAPControl* response = lib().ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, returned, nullptr)) {
        ber_int_t estimate = 0;
        berval next{0, nullptr};
        if (lib().ldap_parse_pageresponse_control(ld, response, &estimate, &next) == LDAP_SUCCESS && next.bv_val) {
          // Copied before the library's buffer is freed, since the next round sends it back.
          cookie = QByteArray(next.bv_val, qsizetype(next.bv_len));
          lib().ber_memfree(next.bv_val);
        }
      }
      lib().ldap_controls_free(returned);
    }
    // An empty cookie marks the last page; a reply without the paging control leaves it empty too,
    // so the loop ends there as well.
    if (cookie.isEmpty()) break;
  }
  return records;
}

}  // namespace qx::utils::ldap
