// The floors below the object model reach the main Application and its encyclopedia through
// their seam (main/infrastructure/ApplicationCalls.h), filled here with the objects by type;
// installed by the program's start-up.
#include "main/objectmodel/MainApplicationCalls.h"

#include "main/infrastructure/ApplicationCalls.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include <memory>
#include <utility>

namespace qx::main {
namespace {

// Holds its own reference to the encyclopedia for as long as the caller keeps this object, and
// forwards to the typed wrapper behind that reference.
class HeldMainEncyclopedia final : public HeldEncyclopedia {
 public:
  // Members initialise in declaration order, so m_held is filled before wrapperOf reads it; held
  // itself has been moved from by then. Swapping the two declarations would resolve the wrapper
  // from a reference not yet constructed.
  explicit HeldMainEncyclopedia(qx::com::ObjectRef held)
      : m_held(std::move(held)), m_encyclopedia(wrapperOf<Encyclopedia>(m_held)) {}

  bool SetXMLEx(const QString& xml, qint32 collision, bool fromFile, bool validate) override {
    // The wrapper works on a local copy, so a change it makes to its argument cannot reach the
    // caller's const text.
    QString text = xml;
    return m_encyclopedia.SetXMLEx(text, collision, fromFile, validate);
  }
  QString LastImportError() const override { return m_encyclopedia.lastImportError(); }
  bool OpenLock(qint32 mode) override { return m_encyclopedia.OpenLock(mode); }
  bool CloseUnLock(qint32 mode) override { return m_encyclopedia.CloseUnLock(mode); }
  QString ReadTextFile(const QString& name) override { return m_encyclopedia.ReadTextFile(name); }

 private:
  qx::com::ObjectRef m_held;  // keeps it alive while it is used
  Encyclopedia& m_encyclopedia;
};

// Fetches the main Application anew on each call and stores none, so a replaced Application is
// picked up at once and a call without one raises 91.
class MainApplicationCalls final : public ApplicationCalls {
 public:
  void WriteStatusLineEx(qint32 panel, const QString& text, qint32 backColour, qint32 foreColour) override {
    QString shown = text;
    requireMainApplication().WriteStatusLineEx(panel, shown, backColour, foreColour);
  }
  void BrowserRefresh() override { requireMainApplication().BrowserRefresh(); }
  qint32 GetInternalData(qint32 item, QVariant& value) override {
    return requireMainApplication().GetInternalData(item, value);
  }
  std::unique_ptr<HeldEncyclopedia> Encyclopedia() override {
    // The caller owns the new holder and must keep it for as long as it uses the encyclopedia.
    return std::make_unique<HeldMainEncyclopedia>(requireMainApplication().encyclopedia());
  }
};

}  // namespace

// The adapter has no state, so it can be installed before the main Application exists.
void InstallMainApplicationCalls() { setApplicationCalls(std::make_shared<MainApplicationCalls>()); }

}  // namespace qx::main
