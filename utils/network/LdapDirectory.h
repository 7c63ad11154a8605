#pragma once
// Directory access over LDAP (OpenLDAP's client library) in the terms the directory queries
// of QX_NetworkParams use: directory paths "LDAP://[server/]dn" and "GC://[server/]dn" (the
// global catalog: port 3268 of the server), binding an object by its path, and subtree
// searches that give records of attribute values with the path of each object ("adsPath").
//
// Servers: a path without a server goes to the default server of the LDAP client
// configuration (ldap.conf, ~/.ldaprc or the LDAPURI variable); the global catalog of that
// server is its port 3268.
//
// Credentials: a session binds as the user's directory account when the product settings name
// one (section "Directory": "BindDN" with "PasswordFile", a file only its owner may read whose
// first line is the password; or "SaslMechanism", a SASL bind that asks nothing, e.g. GSSAPI
// with the user's Kerberos ticket); otherwise anonymously. A password goes only over an
// encrypted connection: ldaps://, or StartTLS on a plain one (refused when the server offers
// none); the server's certificate is checked as the LDAP client configuration says (by
// default it must be trusted). The password is never logged nor kept past the bind.
//
// Every failure raises a ComError (source "Directory"):
//   kNoSuchDomain (0x8007054B)  a path without a server whose default server cannot be reached;
//                               the description is the text of string 41143
//   kServerDown (0x8007203A)    a named server that cannot be reached
//   kPropertyNotFound           an attribute the object does not have (get)
//   kBadPathName (0x80005000)   a malformed LDAP or GC path
//   kInvalidSyntax (0x800401E4) a path of another provider (WinNT:// among them: there is no
//                               such provider here)
//   kDirectoryError (E_FAIL)    any other answer of the server or the library, with its text
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qx::utils::ldap {

inline constexpr int kNoSuchDomain = -2147023541;     // 0x8007054B
inline constexpr int kServerDown = -2147016646;       // 0x8007203A
inline constexpr int kPropertyNotFound = -2147463155; // 0x8000500D
inline constexpr int kBadPathName = -2147463168;      // 0x80005000
inline constexpr int kInvalidSyntax = -2147221020;    // 0x800401E4
inline constexpr int kDirectoryError = -2147467259;   // 0x80004005

// A value for a search filter with the characters that the filter syntax gives a meaning
// (RFC 4515: "*", "(", ")", "\" and NUL) written as "\2a", "\28", "\29", "\5c" and "\00".
QString escapeFilterValue(const QString& value);

struct DirectoryPath {
  QString provider;  // "LDAP" or "GC"
  QString server;    // "host" or "host:port"; empty: the default server
  QString dn;        // "" or "rootDSE" for the server's root entry
};

// Splits a path: the provider "LDAP" or "GC" (as written), then a server when the first component holds no "=",
// then the distinguished name ("\/" in a path stands for "/" in the name). nullopt for a path
// of another provider; raises kBadPathName for a malformed LDAP or GC path.
std::optional<DirectoryPath> parsePath(const QString& path);
// The path of an object: "LDAP://server/dn" or "LDAP://dn" (a "/" in the name as "\/").
QString formatPath(const DirectoryPath& path);
// The LDAP URL the path's server is reached at ("" for the client's default LDAP server).
QString serverUrl(const DirectoryPath& path);

// Attribute values by name (names compared ignoring case).
class Attributes {
 public:
  void add(const QString& name, const QStringList& values);
  bool contains(const QString& name) const;
  QStringList values(const QString& name) const;
  // The first value; "" when the attribute is absent.
  QString value(const QString& name) const;

 private:
  QHash<QString, QStringList> m_values;
};

struct DirectoryObject {
  QString adsPath;
  QString dn;
  Attributes attributes;
  // The attribute's first value; kPropertyNotFound when the object has none.
  QString get(const QString& name) const;
};

struct SearchRequest {
  QString base;  // a directory path
  QString filter;
  QStringList attributes;      // "adsPath" is made from each object's name
  QString scope;               // "base", "onelevel" or "subtree" (any case)
  int pageSize = 0;            // 0: no paging
  int timeLimitSeconds = 0;    // 0: none
  bool chaseReferrals = false;
};

struct Record {
  QString adsPath;
  Attributes attributes;
};

struct Credentials {
  QString bindDn;          // a simple bind as this name, with the password
  QByteArray password;
  QString saslMechanism;   // instead: a SASL bind with this mechanism and no prompts
  bool anonymous() const { return bindDn.isEmpty() && saslMechanism.isEmpty(); }
};

// The user's directory credentials from the product settings (see above); anonymous when none
// are set. Raises kDirectoryError when the password file is missing, not a regular file, larger
// than 4 KB, or readable or writable by anyone but its owner.
Credentials userCredentials();

// The connections of one task: one per server, opened and bound on first use, closed when the
// session ends.
class Session {
 public:
  // Binds with the user's credentials (userCredentials, read when the first connection opens).
  Session();
  explicit Session(Credentials credentials);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The object at the path with the attributes named (all user attributes when none are
  // named); nullopt when there is no such object.
  std::optional<DirectoryObject> bindObject(const QString& path, const QStringList& attributes = {});
  // The objects found, in the order the server sends them. A size limit set by the server ends
  // the list without an error.
  QList<Record> search(const SearchRequest& request);

 private:
  struct Connections;
  std::unique_ptr<Connections> m_connections;
  std::optional<Credentials> m_credentials;
};

}  // namespace qx::utils::ldap
