#pragma once
// Localised texts for the windows of QXUtils, from the thread's shared Resource object.
// Errors of the resource library (missing) reach the caller.
#include <QString>
#include <QVariantList>

namespace qx::utils {

QString localString(qint32 id);
// The text of `id` with {0}, {1}, ... filled.
QString formatLocalString(qint32 id, const QVariantList& args);

}  // namespace qx::utils
