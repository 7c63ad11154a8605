#pragma once
// The drawing of an external diagram: shapes, free texts and connectors, and the small XML
// format it is stored in (one stored file per diagram, written whole on every save):
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <Drawing version="1">
//     <Shape id="1" kind="rectangle" x="40" y="40" width="140" height="70">Order desk</Shape>
//     <Shape id="2" kind="ellipse" x="260" y="40" width="120" height="70">Customer</Shape>
//     <Text id="3" x="40" y="160">Drawn by the sales team</Text>
//     <Connector id="4" from="1" to="2">asks</Connector>
//   </Drawing>
//
// Ids are positive and unique in the drawing; coordinates are scene units (a shape by its
// top-left corner, a text by its top-left point); shape kinds are "rectangle" and "ellipse";
// a connector joins two shapes or texts, never another connector. The element's text is the
// shape's label, the text, or the connector's label. An empty file is an empty drawing.
#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace qx::ui {

struct VoxElement {
  enum Kind { Rectangle, Ellipse, Text, Connector };
  Kind kind = Rectangle;
  qint32 id = 0;
  QRectF rect;        // shapes: the bounds; texts: the top-left point (size unused)
  QString text;
  qint32 from = 0;    // connectors: the ids of their ends
  qint32 to = 0;

  bool isConnector() const { return kind == Connector; }
  bool operator==(const VoxElement&) const = default;
};

struct VoxDrawing {
  QList<VoxElement> elements;

  const VoxElement* find(qint32 id) const;
  VoxElement* find(qint32 id);
  qint32 nextId() const;
  // Removes the elements and every connector that loses an end with them.
  void remove(const QList<qint32>& ids);
  bool operator==(const VoxDrawing&) const = default;
};

QByteArray writeVoxDrawing(const VoxDrawing& drawing);
// Reads a stored drawing; false with the reason (line and what is wrong) when the data is not
// such a drawing, leaving `drawing` untouched.
bool readVoxDrawing(const QByteArray& data, VoxDrawing* drawing, QString* error);

}  // namespace qx::ui
