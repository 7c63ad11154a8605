#pragma once
// A collection of tools. The main collection (band name "", read as "MAINTOOLS") owns every
// tool of the program, keyed by tool name without regard to case, each over a control of the
// catalogue of designed controls. A band's collection holds no objects: it answers from its
// band bar's controls, making a band copy for each one asked for (see QXToolbarTool.h).
//
// Indices given to Item and Remove and positions given to Insert count from 0; a numeric
// index, also a numeric text such as "12", is a position, never a name.
//
// Adding to a band copies the main tool's control onto the band bar, so a tool must be in the
// main collection before it can be placed on a band; a missing one is reported only with
// -QAReporting, and nothing is added.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::ui {
class CommandBar;
class CommandBarControl;
class CommandBarControls;
}  // namespace qx::ui

namespace qx::com {
class Collection;
}

namespace qx::main {

class QXToolbar;
class QXToolbarTool;

class QXToolbarTools : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_MOC_INCLUDE("main/commandbars/QXToolbarTool.h")
  Q_PROPERTY(QString BandName READ BandName)
  Q_PROPERTY(qint32 Count READ Count)

 public:
  QXToolbarTools();
  ~QXToolbarTools() override;

  // The band name; "MAINTOOLS" for the main collection.
  QString BandName() const;
  // A tool of that id and name (an existing main tool of the name is returned as it is);
  // popup makes a pop-up tool (kind 5), of the second kind with popupSecondKind too (kind 6).
  // position: where on a band (-1: at the end); loadPicture: give a new main tool its picture.
  // Late-bound callers get an object reference (Nothing when no tool was added).
  Q_INVOKABLE qx::com::ObjectRef Add(qint32 toolID, const QString& name, bool popup = false,
                                     bool popupSecondKind = false, bool loadPicture = false, qint32 position = -1);
  qx::com::Ptr<QXToolbarTool> add(qint32 toolID, const QString& name, bool popup = false, bool popupSecondKind = false,
                                  bool loadPicture = false, qint32 position = -1);
  // By name or 0-based position; nothing when there is none.
  Q_INVOKABLE qx::com::ObjectRef Item(const QVariant& index) const;
  qx::com::Ptr<QXToolbarTool> lookup(const QVariant& index) const;
  qint32 Count() const;
  // Main collection: removes the tool, its catalogue control and its registered picture
  // (nothing happens for a name it does not hold). Band: deletes the control from the bar.
  Q_INVOKABLE void Remove(const QVariant& index);
  Q_INVOKABLE void RemoveAll();
  // Band collections: places a copy of the tool at the 0-based position (-1, or past the
  // end: at the end).
  Q_INVOKABLE void Insert(qint32 position, qx::main::QXToolbarTool* tool);
  // For Each over the main collection's tools; a band's collection has none to give (91).
  QVariantList enumerate() const override;

  // ---- program only ---------------------------------------------------------------------
  // Binds the collection: an empty band name makes it the main collection over the catalogue
  // (emptied); any other the collection of that band's bar (which may be null).
  void Init(const QString& bandName, qx::ui::CommandBarControls* catalogue);
  void Init(const QString& bandName, qx::ui::CommandBar* bandBar);
  // Binds the collection to a band's bar whatever the band's name (bands use this).
  void initBand(const QString& bandName, qx::ui::CommandBar* bandBar);
  bool isMain() const { return m_isMain; }
  // The main collection's generation (qx::com::Collection::generation): moves at every tool
  // added, removed or reordered; 0 on a band's collection.
  quint64 mainGeneration() const;
  // Main collection: a tool with a caption made from the kind (0 to 6, as QXToolbarTool.h
  // lists), at the end, with its picture; nothing on a band's collection.
  qx::com::Ptr<QXToolbarTool> AddWithCaption(qint32 toolID, const QString& name, const QString& caption,
                                             qint32 kind);
  // Main collection: a main tool for a catalogue control that exists, stored under its
  // Parameter (a name already held raises 457).
  qx::com::Ptr<QXToolbarTool> AddFromControl(qx::ui::CommandBarControl* control);
  // 1-based position of the first control (catalogue, or band bar) with that id; -1 when none.
  qint32 IndexOfControlById(qint32 id) const;
  // Lookups by name and by 0-based position (null when absent).
  qx::com::Ptr<QXToolbarTool> item(const QString& name) const;
  qx::com::Ptr<QXToolbarTool> itemAt(qint32 position) const;
  // The main collection's tool at a 0-based position, read without itemAt's type check (the main
  // collection holds tools only; valid while the collection is left alone): for passes over
  // every tool. Null for a band's collection and out of range.
  QXToolbarTool* mainToolAt(qint32 position) const;
  // The name of the tool at the 0-based position (empty when none), read without making a band
  // tool object: for scans of a band by name.
  QString nameAt(qint32 position) const;
  qx::ui::CommandBar* bandBar() const { return m_bandBar.get(); }
  qx::ui::CommandBarControls* catalogue() const { return m_catalogue.get(); }
  void setToolbar(QXToolbar* toolbar);
  QXToolbar* toolbar() const { return m_toolbar.get(); }

 private:
  // The common adding routine behind Add, AddWithCaption and Insert.
  qx::com::Ptr<QXToolbarTool> addTool(qint32 toolID, const QString& name, const QString& caption, qint32 kind,
                                      qint32 position, bool loadPicture);
  qx::com::Ptr<QXToolbarTool> addToBand(qint32 toolID, const QString& name, const QString& caption, qint32 position);
  qx::com::Ptr<QXToolbarTool> addToMain(qint32 toolID, const QString& name, const QString& caption, qint32 kind,
                                        bool loadPicture);
  // The band bar's control for an index (name or 0-based position); null when none.
  qx::ui::CommandBarControl* bandControl(const QVariant& index) const;
  qx::com::Ptr<QXToolbarTool> makeBandCopy(qx::ui::CommandBarControl* control) const;

  QString m_bandName;
  bool m_isMain = false;
  qx::com::Ptr<qx::ui::CommandBarControls> m_catalogue;
  qx::com::Ptr<qx::com::Collection> m_tools;
  qx::com::Ptr<qx::ui::CommandBar> m_bandBar;
  qx::com::WeakPtr<QXToolbar> m_toolbar;
};

// True for an index that designates a position: a number or a numeric text.
bool IsPositionIndex(const QVariant& index);

}  // namespace qx::main
