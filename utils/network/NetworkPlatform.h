#pragma once
// The local computer's network configuration and address lookups, in the shape the network
// queries of QX_NetworkParams read them: the network-parameter record (host name, DNS domain,
// DNS servers, NetBIOS settings and the routing, proxy and DNS switches), the domain that the
// system-information object names, IPv4 text-to-address conversion and reverse lookup.
//
// Where the values come from: the host name from the kernel (its first label); the DNS domain
// and the DNS servers from the resolver configuration (/etc/resolv.conf: the last "domain" or
// "search" line, the IPv4 "nameserver" lines in order); IPv4 forwarding and ARP proxying from
// /proc/sys/net/ipv4. There is no NetBIOS here: node type 0, empty scope id, DNS-for-NetBIOS 0.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace qx::utils::net {

struct FixedInfo {
  QString hostName;
  QString domainName;
  // At least one entry: the first DNS server, "" when there is none, then the others.
  QStringList dnsServers;
  quint32 nodeType = 0;
  QString scopeId;
  quint32 enableRouting = 0;
  quint32 enableProxy = 0;
  quint32 enableDns = 0;
};

// The record, or nullopt when the host name cannot be read.
std::optional<FixedInfo> getNetworkParams();

// The host's DNS domain (resolver configuration; without one, the host name's part after its
// first dot), or else the host name: what the system-information object gives as DomainName.
QString systemDomainName();

// inet_addr: the address in network byte order; kInvalidAddress for a text that is no IPv4
// address (and for "255.255.255.255", which converts to the same value).
inline constexpr quint32 kInvalidAddress = 0xFFFFFFFFu;
quint32 inetAddr(const QString& text);

// The host name registered for an IPv4 address (network byte order), nullopt when there is no
// entry for it (or the lookup failed).
std::optional<QString> hostNameByAddress(quint32 address);

// The accounts of this computer as the system's user and group databases give them (getpwent,
// getgrent: the local files and whatever else the name service adds), in database order. A
// user's primary group makes the user a member of that group, as the group's own member list
// does.
struct LocalUser {
  QString name;
  quint32 gid = 0;
};
struct LocalGroup {
  QString name;
  quint32 gid = 0;
  QStringList members;  // the member list of the group's entry
};
QList<LocalUser> localUsers();
QList<LocalGroup> localGroups();
// The user members of a group: its member list, then the users whose primary group it is;
// nullopt when the computer has no group of that name (matched ignoring case).
std::optional<QStringList> localGroupMembers(const QString& group);

// For tests only: read the accounts from other files in the passwd and group formats (empty:
// the system's databases again).
void setAccountFilesForTests(const QString& passwdFile, const QString& groupFile);

// For tests only: read another resolver configuration file (empty: the system's again), and
// answer reverse lookups through `lookup` (empty: the system's resolver again).
void setResolverConfigPathForTests(const QString& path);
void setHostLookupForTests(std::function<std::optional<QString>(quint32)> lookup);

}  // namespace qx::utils::net
