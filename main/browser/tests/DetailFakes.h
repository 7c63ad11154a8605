#pragma once
// Small stand-ins for the properties pane's tests: a recording property editor registered under
// the editor's ProgID, an encyclopedia with scripted lookups, definitions, diagrams and symbols
// with fields (a diagram with its symbols), the metamodel's items and properties, the
// application object, a QXUI that records ShowBrowserReferencedBy, and a shell whose main dock
// is a real docking system with one properties pane.
#include "main/commandbars/QXDockSystem.h"
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaProperty.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/QXCollection.h"
#include "main/objectmodel/QXUI.h"
#include "main/tests/StandInShell.h"
#include "main/infrastructure/QxdesignCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Object.h"
#include "platform/ui/ControlExtender.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/docking/DockingControl.h"

#include <QHash>
#include <QMainWindow>
#include <QMap>
#include <QStringList>
#include <QWidget>

namespace qx::main::test {

QStringList& detailJournal();

class FakeEditor : public qx::com::Object, public qx::ui::HostedControl {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef Encyclopedia READ none WRITE setEncyclopedia)
  Q_PROPERTY(qint32 SelectedId READ selectedId WRITE setSelectedId)
  Q_PROPERTY(bool SaveEnabled READ no WRITE setSaveEnabled)
  Q_PROPERTY(bool ApplyEnabled READ no WRITE setApplyEnabled)
  Q_PROPERTY(qint32 dClass READ dClass WRITE setDClass)
  Q_PROPERTY(qint32 dType READ zero WRITE setDType)
  Q_PROPERTY(qint32 ContainingDiagram READ containing WRITE setContainingDiagram)
  Q_PROPERTY(bool bIsBrowserReadOnly READ no WRITE setBrowserReadOnly)
  Q_PROPERTY(bool IsRtlDirection READ no WRITE setRtl)
 public:
  ~FakeEditor() override { delete widget.data(); }
  QWidget* controlWidget() override {
    if (!widget) widget = new QWidget;
    return widget;
  }
  qx::com::ObjectRef none() const { return {}; }
  bool no() const { return false; }
  qint32 zero() const { return 0; }
  qint32 selectedId() const { return id; }
  qint32 dClass() const { return cls; }
  qint32 containing() const { return diagram; }
  void setEncyclopedia(const qx::com::ObjectRef& e) { record(QStringLiteral("Encyclopedia=%1").arg(e.isNothing() ? "Nothing" : "set")); }
  void setSelectedId(qint32 v) { id = v; record(QStringLiteral("SelectedId=%1").arg(v)); }
  void setSaveEnabled(bool v) { record(QStringLiteral("SaveEnabled=%1").arg(v)); }
  void setApplyEnabled(bool v) { record(QStringLiteral("ApplyEnabled=%1").arg(v)); }
  void setDClass(qint32 v) { cls = v; record(QStringLiteral("dClass=%1").arg(v)); }
  void setDType(qint32 v) { record(QStringLiteral("dType=%1").arg(v)); }
  void setContainingDiagram(qint32 v) { diagram = v; record(QStringLiteral("ContainingDiagram=%1").arg(v)); }
  void setBrowserReadOnly(bool v) { record(QStringLiteral("bIsBrowserReadOnly=%1").arg(v)); }
  void setRtl(bool v) { record(QStringLiteral("IsRtlDirection=%1").arg(v)); }
  Q_INVOKABLE void Refresh() { record(QStringLiteral("Refresh")); }
  void record(const QString& s) { detailJournal() << QStringLiteral("editor ") + s; }

  QPointer<QWidget> widget;
  qint32 id = 0, cls = 0, diagram = 0;

 signals:
  void DoUpdateAfterRename();
  void DoAdvancedEdit();
  void DoReferencedBy();
};

// The metamodel as the legacy grid reads it: MetaItem.MetaProperties(name).Label / EditFlags.
class FakeMetaProperty : public qx::main::MetaProperty {
  Q_OBJECT
 public:
  QString label;
  qint32 editFlags = 0;
  QString Label() const override { return label; }
  qint32 EditFlags() const override { return editFlags; }
};

class FakeMetaItem : public qx::main::MetaItem {
  Q_OBJECT
 public:
  // The properties by name; a name not there raises 5, as the collection does.
  qx::com::Ptr<qx::main::QXCollection> props = qx::com::makePtr<qx::main::QXCollection>();
  void add(const QString& name, const qx::com::Ptr<FakeMetaProperty>& property) {
    props->add(qx::com::ObjectRef(property), name);
  }
  qx::com::Ptr<qx::main::QXCollection> MetaProperties() override { return props; }
};

// A definition, diagram or symbol: its fields by number; ddId and Handle are the wrapper's own.
class FakeDefinition : public qx::main::Definition {
  Q_OBJECT
 public:
  QMap<qint32, QString> fields;
  qx::com::ObjectRef meta;
  QString GetField(qint32 n) override { return fields.value(n); }
  QString name() override { return fields.value(qx::main::DEFNFLD_QXNAME); }
  qx::com::ObjectRef MetaItem() override { return meta; }
};

class FakeSymbol : public qx::main::Symbol {
  Q_OBJECT
 public:
  QMap<qint32, QString> fields;
  QString GetField(qint32 n) override { return fields.value(n); }
};

class FakeDiagram : public qx::main::Diagram {
  Q_OBJECT
 public:
  QMap<qint32, QString> fields;
  QString GetField(qint32 n) override { return fields.value(n); }
  // Its symbols by id; a missing one raises `missingError`.
  QHash<qint32, qx::com::Ptr<FakeSymbol>> symbols;
  int missingError = 5;
  qx::com::ObjectRef GetSymbolById(qint32 Id) override {
    if (!symbols.contains(Id)) qx::com::raiseError(missingError);
    return qx::com::ObjectRef(symbols.value(Id));
  }
};

class FakeEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  bool readOnlyValue = false;
  bool failRestore = false;  // the write that restores a value fails
  QStringList writes;
  QHash<qint32, qx::com::Ptr<FakeDefinition>> definitions;
  QHash<qint32, qx::com::Ptr<FakeDiagram>> diagrams;
  QHash<qint32, int> errors;  // id -> error raised by the lookups
  qx::com::Ptr<FakeDiagram> current;
  bool openObjectsAsReadOnly() const override { return readOnlyValue; }
  void setOpenObjectsAsReadOnly(bool v) override {
    writes << (v ? QStringLiteral("T") : QStringLiteral("F"));
    if (failRestore && !v) qx::com::raiseError(5);
    readOnlyValue = v;
  }
  template <class Item>
  qx::com::ObjectRef lookup(const QHash<qint32, qx::com::Ptr<Item>>& items, qint32 id) {
    if (errors.contains(id)) qx::com::raiseError(errors.value(id));
    if (!items.contains(id)) qx::com::raiseError(int(qx::com::objectErrorBase) + 4096 + 18);
    return qx::com::ObjectRef(items.value(id));
  }
  qx::com::ObjectRef GetDefinitionById(qint32& Id) override { return lookup(definitions, Id); }
  qx::com::ObjectRef GetDiagramById(qint32& Id) override { return lookup(diagrams, Id); }
  qx::com::ObjectRef GetCurrentDiagram() override { return qx::com::ObjectRef(current); }
};

class FakeApplication : public qx::main::Application {
  Q_OBJECT
 public:
  FakeApplication() : qx::main::Application(nullptr) {}

  qx::com::Ptr<FakeEncyclopedia> ency;
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
  void ConvertFromLeftToRight(QString& value) override { value = QStringLiteral("<rtl>") + value; }
};

// The string library: every text names its id, so that notices can be told apart.
class NumberedStrings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString GetLocalString(qint32 id) { return QStringLiteral("<%1>").arg(id); }
  Q_INVOKABLE QString GetUSEnglishString(qint32 id) { return GetLocalString(id); }
};

class RecordingQXUI : public qx::main::QXUI {
  Q_OBJECT
 public:
  qint32 QXIsBusy(qint32) override { return 0; }
  void ShowBrowserReferencedBy(qint32 id, const QString& title, bool open) override {
    detailJournal() << QStringLiteral("ShowBrowserReferencedBy %1 %2 %3").arg(id).arg(title).arg(open);
  }
};

// The services engine's text-style answer: TextDirection by symbol handle.
class FakeServices : public qx::com::Object {
  Q_OBJECT
 public:
  QHash<qint32, QString> directions;
  qint32 answer = 0;
  Q_INVOKABLE qint32 GetSymbolStyle(qint32 hDgm, qint32 hSym, QString& param, qint32& rc);
};

// qxdesign: the bidirectional switch and the direction test recorded.
class FakeQxdesign : public QxdesignCalls {
 public:
  bool bidi = false;
  qint16 bIsBiDirectionalLanguageVersion() override { return bidi ? -1 : 0; }
  qint16 bIsRightToLeftTextDir(char* text, qint32, qint32 direction) override {
    detailJournal() << QStringLiteral("bIsRightToLeftTextDir %1 %2").arg(QString::fromUtf8(text)).arg(direction);
    return direction >= 2 ? -1 : 0;
  }
  void EditDiagramAttributes(qint32) override { detailJournal() << QStringLiteral("EditDiagramAttributes"); }
  void StartQXEditDialog(qint32 id) override { detailJournal() << QStringLiteral("StartQXEditDialog %1").arg(id); }
};

// The main window as far as the panes reach it: its docking system.
using DockShell = StandInShell;

}  // namespace qx::main::test
