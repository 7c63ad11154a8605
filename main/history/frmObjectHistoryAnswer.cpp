// The history pane reads a plain answer straight into its grid: the answer's text is kept with
// where each record stands, and a command that needs a record's element reads that record on
// its own (once; later asks get the same element). An answer of anything else (comments, CDATA,
// a document type, namespaces, a record within a record) or one that does not parse goes to the
// XML library as a document, as merge mode's answers do.
#include "main/history/PlainXmlScanner.h"
#include "main/history/frmObjectHistory.h"

#include "platform/xml/NodeList.h"

namespace qx::main {

void frmObjectHistory::dropAnswer() {
  m_answer = QString();
  m_answerRecords = {};
  m_answerNumbered = 0;
  m_answerDocument = qx::xml::Document();
}

bool frmObjectHistory::takePlainAnswer(QString& text) {
  std::vector<std::pair<qsizetype, qsizetype>> records;
  const QChar* const base = text.constData();
  PlainXmlScanner scanner(text);
  qsizetype depth = 0, recordDepth = -1;
  qsizetype start = 0;
  for (;;) {
    switch (scanner.next()) {
      case PlainXmlScanner::StartElement:
        ++depth;
        if (scanner.name() == m_names.record) {
          if (recordDepth >= 0) return false;
          recordDepth = depth;
          start = scanner.name().data() - 1 - base;  // the "<" before the name
        }
        break;
      case PlainXmlScanner::EndElement:
        if (depth == recordDepth) {
          records.emplace_back(start, scanner.position() - base);
          recordDepth = -1;
        }
        --depth;
        break;
      case PlainXmlScanner::Characters:
        break;
      case PlainXmlScanner::EndDocument:
        m_answer = std::move(text);
        m_answerRecords = std::move(records);
        return true;
      case PlainXmlScanner::Stop:
        return false;
    }
  }
}

void frmObjectHistory::fillGridFromAnswer() {
  const HistoryNames& n = m_names;
  // The fill's own reference keeps the text its reader points into.
  const QString answer = m_answer;
  const auto records = m_answerRecords;
  PlainXmlScanner scanner(answer);
  const QChar* const base = answer.constData();
  // Copies `from` into `to`, reusing the memory of `to` when no one else holds it (the grid
  // holds the texts it shows); the reader keeps its own.
  const auto assign = [](QString& to, const QString& from) {
    if (to.isDetached() && to.capacity() >= from.size()) {
      to.resize(0);
      to.append(from);
    } else {
      to = QString(from.constData(), from.size());
    }
  };
  fillGrid(qint32(records.size()), [&](qint32 index, FillProperties& properties, size_t& size) {
    m_answerNumbered = index + 1;
    const qsizetype start = records[size_t(index)].first;
    // Up to the record's start tag; the answer was read whole before, so the reader does not stop.
    PlainXmlScanner::Token token;
    do token = scanner.next();
    while (token != PlainXmlScanner::Stop && !(token == PlainXmlScanner::StartElement &&
                                               scanner.name().data() - 1 - base == start));
    if (token == PlainXmlScanner::Stop) return;
    qsizetype depth = 1;
    bool stopped = false;
    while (depth > 0 && !stopped) {
      switch (scanner.next()) {
        case PlainXmlScanner::StartElement:
          if (++depth == 2 && scanner.name() == n.column) {
            if (size == properties.size()) properties.emplace_back();
            FillProperty& p = properties[size++];
            bool name = false, internalValue = false, value = false;
            for (qsizetype i = 0; i < scanner.attributeCount(); ++i) {
              const PlainXmlScanner::Attribute& a = scanner.attribute(i);
              if (a.name == n.name) assign(p.name, a.value), name = true;
              else if (a.name == n.internalValue) assign(p.internalValue, a.value), internalValue = true;
              else if (a.name == n.value) assign(p.value, a.value), value = true;
            }
            if (!name) p.name = QString();
            if (!internalValue) p.internalValue = QString();
            if (!value) p.value = QString();
          }
          break;
        case PlainXmlScanner::EndElement:
          --depth;
          break;
        case PlainXmlScanner::Characters:
          break;
        case PlainXmlScanner::EndDocument:
        case PlainXmlScanner::Stop:
          stopped = true;
          break;
      }
    }
  });
}

qx::xml::Node frmObjectHistory::readAnswerRecord(qint32 recordNumber) const {
  if (m_answer.isNull() || recordNumber <= 0 || recordNumber > m_answerNumbered) return {};
  if (const auto it = m_recordIndex.constFind(recordNumber); it != m_recordIndex.cend()) return *it;
  const auto [start, end] = m_answerRecords[size_t(recordNumber - 1)];
  qx::xml::Document record = qx::xml::Document::create();
  if (!record.loadXML(m_answer.mid(start, end - start))) return {};
  qx::xml::Node element = record.documentElement();
  element.setAttribute(m_names.recordNumber, QString::number(recordNumber));
  m_recordIndex.insert(recordNumber, element);
  return element;
}

const qx::xml::Document& frmObjectHistory::historyDocument() const {
  if (!m_history.isNull() || m_answer.isNull()) return m_history;
  if (m_answerDocument.isNull()) {
    qx::xml::Document document = qx::xml::Document::create();
    if (!document.loadXML(m_answer)) return m_history;
    const qx::xml::NodeList records = document.selectNodes(QStringLiteral("//") + m_names.record);
    for (qint32 i = 0; i < m_answerNumbered && i < records.length(); ++i)
      records.item(i).setAttribute(m_names.recordNumber, QString::number(i + 1));
    m_answerDocument = document;
  }
  return m_answerDocument;
}

}  // namespace qx::main
