// libFuzzer target of the browser-tab configuration files: the input as the file the
// configuration dialog loads, its model built from it (or from the engine's collections when
// it holds no real tab), every page shown, and the tabs applied to the engine as at start-up.
// Any file gives a model of at least one tab whose types all belong to a tab of the model, and
// every collection the engine is told to start is ended before the next one starts.
#include "main/browser/BrowserState.h"
#include "main/browser/BrowserTabFiles.h"
#include "main/browser/FBrowserTabConfig.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Object.h"
#include "platform/ui/TabStrip.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace qx::main;

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

// The engine's two collections, each with a diagram and a definition type, and the additional
// collections it is told to build, checked as they come.
class Collections : public QxdesignCalls {
 public:
  qint32 open = 0;  // the collection started and not yet ended; 0 when none

  qint32 Slct5GetCollectionData(qint32 id, const char** longName, const char** shortName) override {
    static const char* names[] = {"All", "Processes"};
    if (id < 0 || id > 1) return 0;
    *longName = names[id];
    *shortName = names[id];
    return 1;
  }
  // Handles: collection c's root is (c + 1) * 10, its two type nodes (c + 1) * 10 + 1 and + 2.
  qint32 StartSlct5Collection(qint32 id) override { return id >= 0 && id <= 1 ? (id + 1) * 10 : 0; }
  qint32 Slct5GetFirstChild(qint32 node) override { return node % 10 == 0 ? node + 1 : 0; }
  qint32 Slct5GetNext(qint32 node) override { return node % 10 == 1 ? node + 1 : 0; }
  qint32 Slct5GetNodeData(qint32 node, qint32* kind, qint32* major, qint32* minor, char* name, qint32 size) override {
    *kind = 6;
    *major = node % 10 == 1 ? 1 : 3;
    *minor = node % 10 == 1 ? 7 : 30;
    qstrncpy(name, node % 10 == 1 ? "Process Diagram" : "Entity", size_t(size));
    return 0;
  }
  qint32 AdditionalCollectionStart(QByteArray&, QByteArray&, qint16, qint16, qint32 id) override {
    if (open != 0) fail("a collection was started before the one before it ended");
    open = id;
    return 1;
  }
  qint32 AdditionalCollectionDiagram(qint32, qint16) override { return inCollection(); }
  qint32 AdditionalCollectionDefinition(qint32, qint16) override { return inCollection(); }
  qint32 AdditionalCollectionEnd(qint32 id) override {
    if (id != open) fail("a collection was ended that was not started");
    open = 0;
    return 1;
  }
  qint32 AdditionalCollectionDestroy(qint32) override { return 0; }

 private:
  qint32 inCollection() const {
    if (open == 0) fail("a type was added outside a collection");
    return 1;
  }
};

// The IMF engine's one member the dialog asks: the name of a type.
class TypeNames : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qint32 QXGetMinorTypeName2(qint32 major, qint32 minor, QString& name, qint32 size) {
    name = QStringLiteral("Type %1.%2").arg(major).arg(minor).left(size);
    return 0;
  }
};

// The program's string library and settings are not there: small ones stand in.
class Strings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString GetLocalString(qint32 id) { return QStringLiteral("Text %1").arg(id); }
};

class Settings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE bool QXGetSetting(const QString&, QString& value, qint32, const QString&) {
    value.clear();
    return false;
  }
};

std::shared_ptr<Collections> collections;
QString file;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static int argc = 1;
  static char name[] = "fuzz_browser_tabs";
  static char* argv[] = {name, nullptr};
  // Ended with the process, so that the font caches it set up are released before the leak check.
  static QApplication app(argc, argv);
  qx::com::registerClass(QStringLiteral("QXXRes.Resource"), [] { return qx::com::Ptr<qx::com::Object>(new Strings); },
                         {}, qx::com::Instancing::GlobalMultiUse);
  qx::com::registerClass(QStringLiteral("QXUtils.QXUtilities"),
                         [] { return qx::com::Ptr<qx::com::Object>(new Settings); }, {},
                         qx::com::Instancing::GlobalMultiUse);
  collections = std::make_shared<Collections>();
  setQxdesignCalls(collections);
  state().gImfEngine = qx::com::makePtr<TypeNames>();
  file = QDir::tempPath() + QStringLiteral("/BrowserTabs.xml");
  // One file before the inputs: what the dialog's first showing sets up once (the fonts the
  // libraries beneath keep for the process) is not taken for a leak of an input.
  static const char first[] = "<BrowserTabs><BrowserTab Name=\"A\"><Definition TypeAndName=\"30=x\"/></BrowserTab></BrowserTabs>";
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(first), sizeof first - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
      fail("the file cannot be written");
  }
  BrowserState& s = browserState();
  bool loaded = false;
  s.gBrowserTabsDoc = LoadTabsDocument(file, &loaded);
  if (!loaded) MakePlaceholderDocument(s.gBrowserTabsDoc);

  FBrowserTabConfig form;
  if (form.HasBrowserTabs()) form.LoadFromXml();
  else form.LoadFromEngine();
  if (form.m_lngTabCount < 1) fail("the model has no tab");
  if (form.m_astrTabName.size() != form.m_lngTabCount + 1) fail("the model's tab names do not match its tabs");
  for (const FBrowserTabConfig::TabType& t : form.m_astrTabTypes)
    if (t.tab < 0 || t.tab >= form.m_lngTabCount) fail("a type belongs to no tab of the model");
  for (qint32 tab = 0; tab < form.m_lngTabCount && tab < 8; ++tab) form.SSTab1->setTab(tab);

  form.ReadBrowserTabsFile();
  if (collections->open != 0) fail("a collection was left open");
  s.gBrowserTabsDoc = qx::xml::Document();
  // A type that cannot be read is reported in a message box; the record of them is not kept.
  qx::win::MessageBoxService::reset();
  return 0;
}

#include "fuzz_browser_tabs.moc"
