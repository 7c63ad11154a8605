#pragma once
// Identity numbers: a 32-bit number that names one live object for its whole lifetime, for
// registries that must find an object again without holding it (keys, log lines). A number is
// never 0 or negative, no two live objects share one, and a released number comes back only
// after the whole range has been handed out (a HandleTable range of its own).
//
//   class Application : public qx::com::Object {
//     qx::com::IdentityNumber m_identity;   // taken at construction, given back at destruction
//   };
//   m_identity.value()
//
// Safe to take and give back from any thread.
#include <QtGlobal>

namespace qx::com {

class IdentityNumber {
 public:
  // Takes a fresh number; raises 7 (out of memory) when every number is in use.
  IdentityNumber();
  ~IdentityNumber();
  IdentityNumber(const IdentityNumber&) = delete;
  IdentityNumber& operator=(const IdentityNumber&) = delete;

  quint32 value() const noexcept { return m_value; }

 private:
  quint32 m_value;
};

// How many identity numbers are in use now.
qsizetype liveIdentityNumbers();

}  // namespace qx::com
