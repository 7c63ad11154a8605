#pragma once
// QXUtils.QX_NetworkParams: questions about the local computer's network configuration (host
// name, domain, DNS servers, NetBIOS node type and scope, the routing, proxy and DNS switches),
// the host name of an IPv4 address, and the users, groups and group members of a directory.
// The class keeps no state: every call asks the platform afresh (NetworkPlatform.h).
//
// Directory members: the three Active Directory members search over LDAP (LdapDirectory.h);
// their failures reach the caller through the error chain (QX_ErrorHelper). Of the Windows NT
// provider only the local computer ("WinNT://<this host>", an empty name or the host name in
// any letter case) exists here, over the system's user and group databases (NetworkPlatform.h):
// its users, its groups, and the user members of one of its groups (a group it does not have
// raises 0x800708AC, "The group name could not be found"). Other computers and every domain
// have no provider: binding them raises "Invalid syntax" (0x800401E4).
//
// Text arrays are one-dimensional SafeArrays of strings with lower bound 0.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::utils {

class QX_NetworkParams : public qx::com::Object {
  Q_OBJECT

 public:
  explicit QX_NetworkParams(QObject* parent = nullptr);

  // ---- network parameters ("" or 0 when the platform gives none; the list members then
  // raise 13)
  Q_INVOKABLE QString QX_NP_GetHostName();
  // The system-information object's domain; when it gives none, the DNS domain with the
  // setting DomainNameMode (string 56374) = 1, else "".
  Q_INVOKABLE QString QX_NP_GetDomainName();
  Q_INVOKABLE QString QX_NP_GetCurrentDnsServer();
  Q_INVOKABLE QVariant QX_NP_GetDnsServerList();
  Q_INVOKABLE qint32 QX_NP_GetNodeType();
  Q_INVOKABLE QString QX_NP_GetScopeID();
  Q_INVOKABLE qint32 QX_NP_GetEnableRouting();
  Q_INVOKABLE qint32 QX_NP_GetEnableProxy();
  Q_INVOKABLE qint32 QX_NP_GetEnableDNS();
  Q_INVOKABLE QString QX_NP_GetCurrentDnsServerName();
  // The first failing lookup ends it with that lookup's error.
  Q_INVOKABLE QVariant QX_NP_GetDnsServerListNames();
  // Raises vbObjectError + 8 for a text that is no IPv4 address (255.255.255.255 included),
  // vbObjectError + 9 when no host name is registered for the address.
  Q_INVOKABLE QString QX_NP_GetHostNameFromIP(const QString& sAddress);

  // ---- directory users and groups. v_strAD: the distinguished name of the object to search
  // below; empty or left out: the default naming context of the directory's root entry.
  Q_INVOKABLE QVariant QX_NP_AllActiveDirectoryUsers(const QString& v_strAD = QString());
  Q_INVOKABLE QVariant QX_NP_AllUsersOnComputer(const QString& v_strComputer = QString());
  Q_INVOKABLE QVariant QX_NP_AllUsersOnDomain(const QString& v_strDomain = QString());
  Q_INVOKABLE QVariant QX_NP_AllActiveDirectoryGroups(const QString& v_strAD = QString());
  // ColUser and ColGroup become new collections of the direct user and group members' names.
  Q_INVOKABLE void QX_NP_ActiveDirectoryMemberssForGroup(const QString& strGroup, QVariant& ColUser,
                                                        QVariant& ColGroup, const QString& v_strAD = QString());
  Q_INVOKABLE QVariant QX_NP_AllGroupsOnDomain(const QString& v_strDomain = QString());
  Q_INVOKABLE void QX_NP_GetMembersForGroup(const QString& strGroup, QVariant& ColUser, QVariant& ColGroup,
                                            const QString& v_strDomain = QString());
  Q_INVOKABLE QVariant QX_NP_AllGroupsOnComputer(const QString& v_strComputer = QString());
  Q_INVOKABLE void QX_NP_GetMembersForaComputerGroup(const QString& strGroup, QVariant& ColUser, QVariant& ColGroup,
                                                     const QString& v_strDomain = QString());

 private:
  // One field of the network-parameter record (index 0 to 8); Empty when there is none.
  QVariant GetNetworkParam(int index);
  QVariant activeDirectoryList(const QString& strAD, const QString& filter);
  QVariant windowsNtList(const QString& name, bool domain, bool users);
  bool isThisComputer(const QString& name);
  void windowsNtMembers(const QString& strGroup, QVariant& ColUser, QVariant& ColGroup, const QString& domain,
                        bool withParent);
};

}  // namespace qx::utils
