#pragma once
// MetaList: the value list of a property: its name and, for every value, its text, fill
// colour, diagram and menu image texts and mode text, indexed together from 1. The owning
// MetaProperty makes it and fills it once with InitMetaList; a list a client creates itself
// stays empty.
#include "platform/com/Object.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qx::main {

class MetaList : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString ListName READ ListName)
  Q_PROPERTY(qint32 ListCount READ ListCount)

 public:
  MetaList();
  ~MetaList() override;

  QString ListName() const { return m_strListName; }
  qint32 ListCount() const { return qint32(m_texts.size()); }
  // Entry v_lngIndex (1 .. ListCount) of each list; any other index raises 9.
  Q_INVOKABLE QString ListItemValue(qint32 v_lngIndex) const;
  Q_INVOKABLE qint32 ListItemValueFillColor(qint32 v_lngIndex) const;
  Q_INVOKABLE QString ListItemValueDiagramImage(qint32 v_lngIndex) const;
  Q_INVOKABLE QString ListItemValueMenuImage(qint32 v_lngIndex) const;
  Q_INVOKABLE QString ListItemValueMode(qint32 v_lngIndex) const;

  // ---- for the program's own code
  // Reads the engine's value list `listHandle`. Raises the engine errors of the header and
  // item calls; what was read before the failure stays.
  void InitMetaList(qint32 listHandle);

  // ---- for tests: the value texts the engine would list (colour 0, no images or modes)
  void setValues(const QStringList& texts);

 private:
  QString m_strListName;
  QStringList m_texts;
  QList<qint32> m_fillColors;
  QStringList m_diagramImages, m_menuImages, m_modes;
};

}  // namespace qx::main
