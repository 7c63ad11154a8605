#pragma once
// WinNTSystemInfo: the system-information object of the directory services, created by its
// ProgID "WinNTSystemInfo" and read late-bound. Here it answers only DomainName: the host's DNS
// domain, or the host name when the host has no domain (the account domain of a computer that
// belongs to no directory domain).
#include "platform/com/Object.h"

#include <QString>

namespace qx::utils {

class WinNTSystemInfo : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString DomainName READ DomainName)

 public:
  explicit WinNTSystemInfo(QObject* parent = nullptr) : Object(parent) {}

  QString DomainName() const;
};

}  // namespace qx::utils
