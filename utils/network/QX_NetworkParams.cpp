/*
 * Answers queries about the network settings of this computer and about users, groups and group
 * members, from a directory server or from the local account databases. The settings members pick
 * one field by index from a record that GetNetworkParam reads anew each time. The directory
 * members open a session, let searchBase find where to search, run a subtree search and bind the
 * objects found to get their account names. Windows NT style members can serve only the local
 * computer; other containers end in an error. Most handlers copy a caught error into a Failure,
 * may extend its text, and raise it again through an error chain.
 */
#include "utils/network/QX_NetworkParams.h"

#include "utils/network/LdapDirectory.h"
#include "utils/network/NetworkPlatform.h"
#include "utils/general/ProjectGlobals.h"
#include "utils/general/QXEnums.h"
#include "utils/general/QXUtilities.h"
#include "utils/windows/QX_ErrorHelper.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

#include <optional>

namespace qx::utils {
namespace {

using qx::com::ComError;

const QString kCrLf = QStringLiteral("\r\n");
const QString kHostNameFromIpSource = QStringLiteral("QXUtils.QX_NetworkParams.QX_NP_GetHostNameFromIP");
// The source of the search-base errors, the same in all three Active Directory members.
const QString kSearchBaseSource = QStringLiteral("QX_NP_AllActiveDirectoryUsers");

// These numbers are ids of resource texts. Some of the texts are messages, others are the names of
// settings or of their sections, so a setting's name is itself looked up with localString.
constexpr qint32 kProductSection = 55028;
constexpr qint32 kDomainNameModeKey = 56374;
constexpr qint32 kDirectoryImportSection = 56271;
constexpr qint32 kNoHostEntryText = 41138;
constexpr qint32 kInvalidAddressText = 41139;
constexpr qint32 kNoRootText = 41141;
constexpr qint32 kNoDomainObjectText = 41142;
// ADSI: binding a group that does not exist.
constexpr qint32 kGroupNotFound = qint32(0x800708ACu);
constexpr qint32 kDomainUnreachableText = 41143;
constexpr qint32 kDomainUnreachableHintText = 41144;
constexpr qint32 kQueryFailedText = 41145;

// ADO's error for a field read without a current record.
constexpr int kNoCurrentRecord = 3021;

QString localString(qint32 id) {
  return qx::vb::CStr(qx::com::call(g_objResource(), "GetLocalString", {id}));
}

// The text with this id serves as the template. An argument that is left out is passed on as the
// "missing" marker, so the resource object can tell it from an empty value.
QString formatLocalString(qint32 id, const QVariant& a0, const QVariant& a1 = qx::com::missing()) {
  return qx::vb::CStr(qx::com::call(g_objResource(), "FormatLocalString", {localString(id), a0, a1}));
}

// A product setting read with errors ignored ("" when absent or unreadable).
QString setting(const QString& key, qint32 length, const QString& section) {
  QString value;
  try {
    g_objUtilities()->QXGetSetting(key, value, length, section);
  } catch (const ComError&) {
    // The call fills `value` through its argument, so it is cleared in case something was written
    // before the error.
    value.clear();
  }
  return value;
}

qx::com::SafeArray textArray(const QStringList& texts) {
  QVariantList values;
  for (const QString& t : texts) values << t;
  return qx::com::SafeArray(values);
}

// An error raised with the error handler disarmed: it passes the handler untouched.
struct Disarmed {
  // The type is not derived from ComError, so a handler for ComError does not match it. Every
  // caller of searchBase therefore needs its own handler that unwraps the error and throws it
  // without hint or chain.
  ComError error;
};

// The fields of a caught error that the handlers change.
struct Failure {
  // The copy outlives the catch block, so the handlers can finish their work after the block has
  // ended and the session is closed.
  int number;
  QString source, description, helpFile;
  int helpContext;
  explicit Failure(const ComError& e)
      : number(e.number()), source(e.source()), description(e.description()), helpFile(e.helpFile()),
        helpContext(e.helpContext()) {}
};

// The domain cannot be contacted: the platform's description gets the hint of string 41144.
void addUnreachableHint(Failure& f, const QString& platformDescription) {
  // Number and text must both match, so an error with the same number but its own description
  // stays as it is. The result is the description, a full stop, a line break and the hint.
  if (f.number == qx::utils::ldap::kNoSuchDomain && f.description == platformDescription)
    f.description += u'.' + kCrLf + localString(kDomainUnreachableHintText);
}

// Stores the error in a new error chain and raises the chain's initial error.
[[noreturn]] void reRaiseThroughChain(const Failure& f) {
  const qx::com::Ptr<QX_ErrorHelper> helper = qx::com::makePtr<QX_ErrorHelper>();
  helper->Store(ComError(f.number, f.description, f.source, f.helpFile, f.helpContext));
  helper->ReRaise(QXEnums::QX_Error_Initial);
  // ReRaise always raises for a chain that holds an error.
  throw ComError(f.number, f.description, f.source, f.helpFile, f.helpContext);
}

// "user" 1, "group" 2, anything else -1, by the object category's text.
int GetObjectKind(const QString& objectCategory) {
  // The comparison is case sensitive and finds the text anywhere:
  // "CN=Person,CN=Schema,CN=Configuration,DC=corp,DC=example" gives 1. An empty category gives -1.
  if (objectCategory.contains(QStringLiteral("CN=Person"))) return 1;
  if (objectCategory.contains(QStringLiteral("CN=Group"))) return 2;
  return -1;
}

// The search base of the Active Directory members: "LDAP://..." of the object below which
// they search. The domain searched is left in `domain`.
QString searchBase(qx::utils::ldap::Session& session, const QString& strAD, QString& domain) {
  // The root entry is read even when strAD is given, so an unreachable default server raises an
  // error here before strAD is tried. A root entry that is merely absent matters only when strAD
  // is empty.
  const std::optional<qx::utils::ldap::DirectoryObject> root =
      session.bindObject(QStringLiteral("LDAP://rootDSE"), {QStringLiteral("defaultNamingContext")});
  if (strAD.isEmpty()) {
    if (!root) throw Disarmed{ComError(-1, localString(kNoRootText), kSearchBaseSource)};
    domain = root->get(QStringLiteral("defaultNamingContext"));
  } else {
    // The name is stored before the bind below, because the error text for a missing object quotes
    // it.
    domain = strAD;
  }
  const std::optional<qx::utils::ldap::DirectoryObject> object = session.bindObject(QStringLiteral("LDAP://") + domain);
  if (!object) throw Disarmed{ComError(-1, formatLocalString(kNoDomainObjectText, domain), kSearchBaseSource)};
  return object->adsPath;
}

// The account name of a bound object; 91 when the path named no object.
QString accountName(const std::optional<qx::utils::ldap::DirectoryObject>& object) {
  // Without this test an object deleted between the search and the bind would be read through an
  // empty optional. An object that exists but has no account name raises kPropertyNotFound from
  // get.
  if (!object) throw ComError(qx::com::ObjectVariableNotSet);
  return object->get(QStringLiteral("sAMAccountName"));
}

// Binding a "WinNT://" path: the binder knows no such provider and raises "Invalid syntax".
[[noreturn]] void bindWindowsNt(const QString& path) {
  qx::utils::ldap::Session session;
  session.bindObject(path);
  // The bind above raises this same error number for a foreign provider. The throw keeps the
  // promise of [[noreturn]] should the bind ever return.
  throw ComError(qx::utils::ldap::kInvalidSyntax, QStringLiteral("Invalid syntax: %1").arg(path),
                 QStringLiteral("Directory"));
}

}  // namespace

QX_NetworkParams::QX_NetworkParams(QObject* parent) : Object(parent) {}

// ---- network parameters ---------------------------------------------------------------------

QVariant QX_NetworkParams::GetNetworkParam(int index) {
  // An unreadable host name and an index outside 0 to 8 both give an empty variant, which the
  // array members below turn into a type mismatch.
  const std::optional<net::FixedInfo> info = net::getNetworkParams();
  if (!info) return QVariant();
  switch (index) {
    case 0:
      return info->hostName;
    case 1: {
      QString domain;
      try {
        domain = qx::vb::CStr(qx::com::get(qx::com::createObject(QStringLiteral("WinNTSystemInfo")), "DomainName"));
      } catch (const ComError&) {
        domain.clear();  // no system-information object: the fallback decides
      }
      if (!domain.isEmpty()) return domain;
      int mode = 0;
      try {
        // The names of the key and section are resource texts, and reading them can fail outside
        // the handler in `setting`; the surrounding try covers that case too.
        mode = int(qx::vb::Val(setting(localString(kDomainNameModeKey), 64, localString(kProductSection))));
      } catch (const ComError&) {
        mode = 0;
      }
      // An absent or non-numeric setting reads as 0 and becomes 2. Only mode 1 gives the
      // resolver's domain, so without an explicit "1" the result is empty.
      if (mode == 0) mode = 2;
      return mode == 1 ? info->domainName : QString();
    }
    case 2:
      return info->dnsServers.value(0);
    case 3:
      return QVariant::fromValue(textArray(info->dnsServers));
    case 4:
      // The fields are unsigned 32-bit numbers; qint64 holds their whole range without a change of
      // sign.
      return qint64(info->nodeType);
    case 5:
      return info->scopeId;
    case 6:
      return qint64(info->enableRouting);
    case 7:
      return qint64(info->enableProxy);
    case 8:
      return qint64(info->enableDns);
    default:
      return QVariant();
  }
}

QString QX_NetworkParams::QX_NP_GetHostName() { return qx::vb::CStr(GetNetworkParam(0)); }
QString QX_NetworkParams::QX_NP_GetDomainName() { return qx::vb::CStr(GetNetworkParam(1)); }
QString QX_NetworkParams::QX_NP_GetCurrentDnsServer() { return qx::vb::CStr(GetNetworkParam(2)); }

QVariant QX_NetworkParams::QX_NP_GetDnsServerList() {
  const QVariant list = GetNetworkParam(3);
  // The list is no array when the host name could not be read, since GetNetworkParam then returns
  // an empty variant.
  if (!qx::com::isArray(list)) throw ComError(qx::com::TypeMismatch);
  return list;
}

qint32 QX_NetworkParams::QX_NP_GetNodeType() { return qx::vb::CLng(GetNetworkParam(4)); }
QString QX_NetworkParams::QX_NP_GetScopeID() { return qx::vb::CStr(GetNetworkParam(5)); }
qint32 QX_NetworkParams::QX_NP_GetEnableRouting() { return qx::vb::CLng(GetNetworkParam(6)); }
qint32 QX_NetworkParams::QX_NP_GetEnableProxy() { return qx::vb::CLng(GetNetworkParam(7)); }
qint32 QX_NetworkParams::QX_NP_GetEnableDNS() { return qx::vb::CLng(GetNetworkParam(8)); }

QString QX_NetworkParams::QX_NP_GetCurrentDnsServerName() {
  // With no DNS server configured the first entry is empty, which is not an address, so the caller
  // gets the invalid-address error and not an empty name.
  return QX_NP_GetHostNameFromIP(qx::vb::CStr(GetNetworkParam(2)));
}

QVariant QX_NetworkParams::QX_NP_GetDnsServerListNames() {
  const QVariant list = GetNetworkParam(3);
  if (!qx::com::isArray(list)) throw ComError(qx::com::TypeMismatch);
  // `names` is a separate copy whose addresses are replaced in place. The first address that
  // cannot be resolved raises its error, and no partial list is returned.
  qx::com::SafeArray names = list.value<qx::com::SafeArray>();
  for (QVariant& address : names.values) address = QX_NP_GetHostNameFromIP(qx::vb::CStr(address));
  return QVariant::fromValue(names);
}

QString QX_NetworkParams::QX_NP_GetHostNameFromIP(const QString& sAddress) {
  // Sockets need no start or clean-up on this platform, so their two errors cannot occur.
  QXErrInfo error = QXUtilities::saveErrInfo(0, QString(), QString());
  QString result;
  const quint32 address = net::inetAddr(sAddress);
  if (address == net::kInvalidAddress) {
    error = QXUtilities::saveErrInfo(QXEnums::enuErrorInvalidIPAddress, kHostNameFromIpSource,
                                     localString(kInvalidAddressText));
  } else if (const std::optional<QString> host = net::hostNameByAddress(address)) {
    result = *host;
  } else {
    error = QXUtilities::saveErrInfo(QXEnums::enuErrorCallingGetHostByAddr, kHostNameFromIpSource,
                                     localString(kNoHostEntryText));
  }
  // Both failures are raised from this one place; a number of 0 means that the lookup succeeded.
  if (error.Number != 0) throw ComError(error.Number, error.Description, error.Source);
  return result;
}

// ---- Active Directory ------------------------------------------------------------------------

QVariant QX_NetworkParams::activeDirectoryList(const QString& strAD, const QString& filter) {
  // Domain, query text and flag live outside the try block because the error text after it needs
  // them.
  QString domain, query;
  bool queryRunning = false;
  QVariantList names;
  std::optional<Failure> failure;
  try {
    ldap::Session session;
    const QString base = searchBase(session, strAD, domain);
    query = u'<' + base + QStringLiteral(">;") + filter + QStringLiteral(";adsPath;subTree");
    queryRunning = true;
    ldap::SearchRequest request;
    request.base = base;
    request.filter = filter;
    request.attributes = {QStringLiteral("adsPath")};
    request.scope = QStringLiteral("subTree");
    // The search treats a size limit set by the server as a normal end, so without paging a large
    // directory could come back cut short with no error.
    request.pageSize = 1000;
    request.timeLimitSeconds = 0;
    const QList<ldap::Record> records = session.search(request);
    // The flag falls as soon as the search is done, so a failure while binding a single object
    // does not get the query text added.
    queryRunning = false;

    // An empty name in first place is overwritten by the next one.
    names = {QString()};
    int index = 0;
    for (const ldap::Record& record : records) {
      // The search returns only paths, so every object costs one more request. One that has
      // vanished or has no account name fails the whole list.
      const QString name = accountName(session.bindObject(record.adsPath, {QStringLiteral("sAMAccountName")}));
      // With the names "ann" and "bob", the first finds an empty first place and goes to index 0;
      // the second finds "ann" there, moves to index 1 and grows the list to two.
      index = names.at(0).toString().isEmpty() ? 0 : index + 1;
      if (index >= names.size()) names.resize(index + 1);
      names[index] = name;
    }
  } catch (const Disarmed& d) {
    throw d.error;
  } catch (const ComError& e) {
    failure.emplace(e);
  }
  if (failure) {
    // The hint is added first, because the comparison needs the description exactly as raised; the
    // query text would make it fail.
    addUnreachableHint(*failure, localString(kDomainUnreachableText));
    if (queryRunning) failure->description += kCrLf + formatLocalString(kQueryFailedText, domain, query);
    reRaiseThroughChain(*failure);
  }
  // When nothing is found the array still holds one empty name, so callers cannot take its size as
  // the number of accounts.
  return QVariant::fromValue(qx::com::SafeArray(names));
}

QVariant QX_NetworkParams::QX_NP_AllActiveDirectoryUsers(const QString& v_strAD) {
  // In Active Directory computer accounts also have the class "user"; the category "person" keeps
  // them out.
  return activeDirectoryList(v_strAD, QStringLiteral("(&(objectCategory=person)(objectClass=user))"));
}

QVariant QX_NetworkParams::QX_NP_AllActiveDirectoryGroups(const QString& v_strAD) {
  return activeDirectoryList(v_strAD, QStringLiteral("(&(objectCategory=group))"));
}

void QX_NetworkParams::QX_NP_ActiveDirectoryMemberssForGroup(const QString& strGroup, QVariant& ColUser,
                                                             QVariant& ColGroup, const QString& v_strAD) {
  // Both collections are handed out before any work that can fail, and are filled through these
  // pointers. After an error the caller therefore holds them empty or partly filled.
  const qx::com::Ptr<qx::com::Collection> users = qx::com::makePtr<qx::com::Collection>();
  const qx::com::Ptr<qx::com::Collection> groups = qx::com::makePtr<qx::com::Collection>();
  ColUser = qx::com::toVariant(users);
  ColGroup = qx::com::toVariant(groups);
  std::optional<Failure> failure;
  try {
    ldap::Session session;
    QString domain;
    QString base = searchBase(session, v_strAD, domain);
    const QString section = localString(kDirectoryImportSection);
    // Only "y" or "Y" switches to the global catalog. The rest of the path stays the same, so both
    // searches below start from the same object.
    if (setting(QStringLiteral("ADImportQueryUseGCAsRoot"), 1, section).toLower() == u"y")
      base.replace(QStringLiteral("LDAP://"), QStringLiteral("GC://"));

    // The group's name and token. Every value placed in a filter is escaped, so that a name
    // with "*", "(", ")" or "\" matches only itself.
    ldap::SearchRequest groupSearch;
    groupSearch.base = base;
    // The name "a*b" gives the filter "(sAMAccountName=a\2ab)".
    groupSearch.filter = QStringLiteral("(sAMAccountName=") + ldap::escapeFilterValue(strGroup) + u')';
    // primaryGroupToken is computed by the directory, which sends it only when it is asked for by
    // name.
    groupSearch.attributes = {QStringLiteral("distinguishedName"), QStringLiteral("primaryGroupToken")};
    groupSearch.scope = QStringLiteral("subtree");
    const QList<ldap::Record> found = session.search(groupSearch);
    if (found.isEmpty())
      throw ComError(kNoCurrentRecord, QStringLiteral("There is no current record: the search found no account %1.")
                                           .arg(strGroup),
                     QStringLiteral("ADODB.Field"));
    // Only the first match counts; further records are ignored.
    const QString dn = found.first().attributes.value(QStringLiteral("distinguishedName"));
    const QString token = found.first().attributes.value(QStringLiteral("primaryGroupToken"));

    ldap::SearchRequest memberSearch;
    memberSearch.base = base;
    // memberOf does not show a user's primary group, so those members are found through the
    // group's number: a token of 513 matches accounts with primaryGroupID 513. Only direct members
    // match; a nested group comes back as a group and is not expanded.
    memberSearch.filter = QStringLiteral("(|(memberOf=") + ldap::escapeFilterValue(dn) +
                          QStringLiteral(")(primaryGroupID=") + ldap::escapeFilterValue(token) + QStringLiteral("))");
    memberSearch.attributes = {QStringLiteral("adsPath"), QStringLiteral("objectCategory"),
                               QStringLiteral("msDS-PrincipalName")};
    memberSearch.scope = QStringLiteral("subtree");
    // Members may be held by other servers; following referrals lets the search continue there.
    memberSearch.chaseReferrals = true;
    const QList<ldap::Record> members = session.search(memberSearch);

    const bool principalNames =
        setting(QStringLiteral("ADImportUsePrincipalName"), 1, section).toLower() == u"y";
    for (const ldap::Record& record : members) {
      // The bind happens for every record, but a missing object raises error 91 only where
      // accountName is called. Users listed by principal name and records of other kinds get past
      // it.
      const std::optional<ldap::DirectoryObject> object =
          session.bindObject(record.adsPath, {QStringLiteral("sAMAccountName")});
      switch (GetObjectKind(record.attributes.value(QStringLiteral("objectCategory")))) {
        case 1:
          // The principal name comes from the search record and is empty when the directory sent
          // none; the account name needs the bound object.
          users->Add(principalNames ? record.attributes.value(QStringLiteral("msDS-PrincipalName"))
                                    : accountName(object));
          break;
        case 2:
          groups->Add(accountName(object));
          break;
        default:
          break;
      }
    }
  } catch (const Disarmed& d) {
    throw d.error;
  } catch (const ComError& e) {
    failure.emplace(e);
  }
  if (failure) {
    addUnreachableHint(*failure, localString(kDomainUnreachableText));
    reRaiseThroughChain(*failure);
  }
}

// ---- Windows NT domains and computers -------------------------------------------------------

bool QX_NetworkParams::isThisComputer(const QString& name) {
  // An empty name means this computer. The comparison uses only the first label of the host name:
  // on "pc1.corp.example" the name "PC1" matches, but the full name does not.
  return name.isEmpty() || name.compare(QX_NP_GetHostName(), Qt::CaseInsensitive) == 0;
}

// The local computer's container lists its users or groups; binding any other container fails
// (see bindWindowsNt): the computer members pass that error on as it is, the domain members
// through their error handler.
QVariant QX_NetworkParams::windowsNtList(const QString& name, bool domain, bool users) {
  // A domain is never answered from the local accounts, even when its name equals the host name.
  // `users` makes a difference only in this branch.
  if (!domain && isThisComputer(name)) {
    QStringList names;
    if (users)
      for (const net::LocalUser& u : net::localUsers()) names << u.name;
    else
      for (const net::LocalGroup& g : net::localGroups()) names << g.name;
    return QVariant::fromValue(textArray(names));
  }
  const QString path = QStringLiteral("WinNT://") + (name.isEmpty() ? QX_NP_GetHostName() : name) +
                       (domain ? QStringLiteral(",domain") : QStringLiteral(",computer"));
  // This call never returns, so the code below runs for domains only and the function needs no
  // final return.
  if (!domain) bindWindowsNt(path);
  try {
    bindWindowsNt(path);
  } catch (const ComError& e) {
    Failure failure(e);
    addUnreachableHint(failure, QStringLiteral("Automation error"));
    reRaiseThroughChain(failure);
  }
}

// The user members of one of the local computer's groups: names in ColUser, or with
// `withParent` (parent, name) pairs, the parent being the computer. Unix groups hold no
// groups, so ColGroup stays empty. Other computers' groups cannot be bound.
void QX_NetworkParams::windowsNtMembers(const QString& strGroup, QVariant& ColUser, QVariant& ColGroup,
                                        const QString& domain, bool withParent) {
  // The collections are created inside the try block, so even a failure there goes through the
  // error chain.
  try {
    ColGroup = qx::com::toVariant(qx::com::makePtr<qx::com::Collection>());
    const auto users = qx::com::makePtr<qx::com::Collection>();
    ColUser = qx::com::toVariant(users);
    const QString name = domain.isEmpty() ? QX_NP_GetHostName() : domain;
    // The path is built before the check because both error texts quote it, also for a group of
    // this computer.
    const QString path = QStringLiteral("WinNT://") + name + u'/' + strGroup + QStringLiteral(",group");
    if (!isThisComputer(domain)) bindWindowsNt(path);
    const std::optional<QStringList> members = net::localGroupMembers(strGroup);
    // A missing value means that there is no such group; a group without members gives an empty
    // list and leaves ColUser empty without an error.
    if (!members)
      throw ComError(kGroupNotFound, QStringLiteral("The group name could not be found: %1").arg(path),
                     QStringLiteral("Active Directory"));
    for (const QString& member : *members) {
      if (!withParent) {
        users->Add(member);
        continue;
      }
      // Each member gets a new collection; adding to a shared one would make all entries show the
      // same growing pair.
      const auto pair = qx::com::makePtr<qx::com::Collection>();
      pair->Add(QX_NP_GetHostName());  // the last part of the member's parent, this computer
      pair->Add(member);
      users->Add(qx::com::toVariant(pair));
    }
  } catch (const ComError& e) {
    Failure failure(e);
    addUnreachableHint(failure, QStringLiteral("Automation error"));
    reRaiseThroughChain(failure);
  }
}

QVariant QX_NetworkParams::QX_NP_AllUsersOnComputer(const QString& v_strComputer) {
  // The two flags are `domain` and `users`, in that order; the four list members differ only in
  // them.
  return windowsNtList(v_strComputer, false, true);
}

QVariant QX_NetworkParams::QX_NP_AllGroupsOnComputer(const QString& v_strComputer) {
  return windowsNtList(v_strComputer, false, false);
}

QVariant QX_NetworkParams::QX_NP_AllUsersOnDomain(const QString& v_strDomain) {
  return windowsNtList(v_strDomain, true, true);
}

QVariant QX_NetworkParams::QX_NP_AllGroupsOnDomain(const QString& v_strDomain) {
  return windowsNtList(v_strDomain, true, false);
}

void QX_NetworkParams::QX_NP_GetMembersForGroup(const QString& strGroup, QVariant& ColUser, QVariant& ColGroup,
                                                const QString& v_strDomain) {
  // Gives plain member names; the computer-group variant below gives (computer, name) pairs from
  // the same source, so callers must not mix up the two shapes.
  windowsNtMembers(strGroup, ColUser, ColGroup, v_strDomain, false);
}

void QX_NetworkParams::QX_NP_GetMembersForaComputerGroup(const QString& strGroup, QVariant& ColUser,
                                                         QVariant& ColGroup, const QString& v_strDomain) {
  windowsNtMembers(strGroup, ColUser, ColGroup, v_strDomain, true);
}

}  // namespace qx::utils

// Other code creates the class by this program ID or class ID, so a change to either breaks those
// callers.
QX_REGISTER_CLASS(qx::utils::QX_NetworkParams, "QXUtils.QX_NetworkParams", "{A6B042AD-D4F1-44E6-8D18-5E62360EEB62}",
                  qx::com::Instancing::GlobalMultiUse)
