#pragma once
// The plain records of explicit relations: one allowed pair of end types of the relation a
// line symbol type represents, and one explicit relation as a symbol or definition type sees
// it (its definition type and the names of its four end properties).
#include "platform/com/Object.h"

#include <QString>

namespace qx::main {

class MetaExplicitRelConnTuple : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint16 FromType MEMBER FromType)
  Q_PROPERTY(qint16 ToType MEMBER ToType)
 public:
  qint16 FromType = 0;
  qint16 ToType = 0;
};

class MetaExplicitRelDetail : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint16 iDefType MEMBER iDefType)
  Q_PROPERTY(QString strFromDefProp MEMBER strFromDefProp)
  Q_PROPERTY(QString strToDefProp MEMBER strToDefProp)
  Q_PROPERTY(QString strFromTagProp MEMBER strFromTagProp)
  Q_PROPERTY(QString strToTagProp MEMBER strToTagProp)
 public:
  qint16 iDefType = 0;
  QString strFromDefProp, strToDefProp, strFromTagProp, strToTagProp;
};

}  // namespace qx::main
