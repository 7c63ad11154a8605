#pragma once
// MetaPage: one page of a type's property dialog: its name, label, layout values, help id,
// test procedure, property and strings, whether it starts a chapter, and the properties its
// controls edit. The owning MetaItem makes every page, initialises it (InitMetaPage) and then
// tells it where the next page begins (EndIndex). The test strings and the properties are
// read on first use; reading the properties gives each of the type's properties the group of
// the first page that shows it, and a later page a copy of its own. A page a client creates
// stays empty.
#include "main/objectmodel/QXCollection.h"

#include "platform/com/Object.h"

#include <QString>
#include <QStringList>

namespace qx::main {

class MetaItem;

class MetaPage : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 LayoutBits READ LayoutBits)
  Q_PROPERTY(qint32 DlgAlign READ DlgAlign)
  Q_PROPERTY(qint32 Cols READ Cols)
  Q_PROPERTY(qint32 PageFlags READ PageFlags)
  Q_PROPERTY(qint32 HelpId READ HelpId)
  Q_PROPERTY(bool StartsChapter READ StartsChapter)
  Q_PROPERTY(QStringList TestString READ TestString)
  Q_PROPERTY(QString TestProperty READ TestProperty)
  Q_PROPERTY(QString Testproc READ Testproc)
  Q_PROPERTY(QString PageLabel READ PageLabel)
  Q_PROPERTY(QString PageName READ PageName)
  Q_PROPERTY(qx::com::ObjectRef MetaItem READ metaItem)
  Q_PROPERTY(qint32 Class READ Class)
  Q_PROPERTY(qint32 TypeNumber READ TypeNumber)
  Q_PROPERTY(qint32 PageNumber READ PageNumber)
  Q_PROPERTY(qx::com::ObjectRef MetaProperties READ metaProperties)

 public:
  MetaPage();
  ~MetaPage() override;

  qint32 LayoutBits() const { return m_lngLayoutBits; }
  qint32 DlgAlign() const { return m_lngDlgAlign; }
  qint32 Cols() const { return m_lngCols; }
  qint32 PageFlags() const { return m_lngPageFlags; }
  qint32 HelpId() const { return m_lngHelpId; }
  bool StartsChapter() const { return m_blnStartsChapter; }
  // Element 0 empty, then the test strings in chain order; a copy on every call.
  QStringList TestString();
  QString TestProperty() const { return m_strTestProperty; }
  QString Testproc() const { return m_strTestProc; }
  QString PageLabel() const { return m_strPageLabel; }
  QString PageName() const { return m_strPageName; }
  // The owning type; Nothing when none was set or it has gone.
  qx::com::ObjectRef metaItem() const;
  qint32 Class() const { return m_lngClass; }
  qint32 TypeNumber() const { return m_lngTypeNumber; }
  qint32 PageNumber() const { return m_lngPageNumber; }
  // Nothing for a page no type initialised.
  qx::com::ObjectRef metaProperties() { return qx::com::ObjectRef(MetaProperties()); }

  // ---- for the program's own code
  void SetParentMetaItem(MetaItem* owner);
  // Raises the engine error of QXGetMetaDataPage.
  void InitMetaPage(qint32 itemClass, qint32 type, qint32 pageNumber);
  qint32 StartIndex() const { return m_lngStartIndex; }
  // The control index where the next page begins; -1: up to the type's last control.
  void setEndIndex(qint32 value) { m_lngEndIndex = value; }
  void setClass(qint32 value) { m_lngClass = value; }
  void setTypeNumber(qint32 value) { m_lngTypeNumber = value; }
  void setPageNumber(qint32 value) { m_lngPageNumber = value; }
  // The properties the page's controls edit, in control order; built once (a failed build
  // starts again from an empty collection). Null for a page no type initialised.
  qx::com::Ptr<QXCollection> MetaProperties();

 private:
  qx::com::WeakPtr<MetaItem> m_parent;
  qint32 m_lngClass = 0, m_lngTypeNumber = 0, m_lngPageNumber = 0;
  QString m_strPageName, m_strPageLabel, m_strTestProc, m_strTestProperty;
  qint32 m_lngTestStringHandle = 0;
  bool m_blnStartsChapter = false;
  qint32 m_lngStartIndex = 0, m_lngEndIndex = 0;
  qint32 m_lngHelpId = 0, m_lngPageFlags = 0, m_lngCols = 0, m_lngDlgAlign = 0, m_lngLayoutBits = 0;
  QStringList m_testStrings{QString()};
  bool m_blnTestStringsLoaded = false;
  qx::com::Ptr<QXCollection> m_colMetaProperties;
  bool m_blnPropertiesBuilt = false;
};

}  // namespace qx::main
