#pragma once
// The macro host container as far as the program needs it before the macro host is part of
// it: the three auto-macro switches that the start-up settings hand over and read back. The
// program installs it as the container's factory (setHostContainerFactory); the macro host
// installs its own container in its place.
#include "platform/com/Object.h"

namespace qx::main {

class MacroHostSwitches : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(bool bRunTemporaryAutoMacros MEMBER bRunTemporaryAutoMacros)
  Q_PROPERTY(bool bRunPermanentAutoMacros MEMBER bRunPermanentAutoMacros)
  Q_PROPERTY(bool bBlockAutoMacros MEMBER bBlockAutoMacros)

 public:
  bool bRunTemporaryAutoMacros = false;
  bool bRunPermanentAutoMacros = false;
  bool bBlockAutoMacros = false;
};

}  // namespace qx::main
