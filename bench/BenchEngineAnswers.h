// A services engine that answers every command query from memory, "shown and enabled", one
// command at a time and for many at once: the shell's passes over its tools then cost only their
// own work and the engine call, not the engine's state rules.
#pragma once

#include "main/commands/ToolStates.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"

#include <QList>
#include <QStringList>
#include <QVariant>

namespace qx::bench {

inline constexpr qint32 kEveryCommandOn = qx::main::kCommandStateShown | qx::main::kCommandStateEnabled;

inline void answerEveryCommandShownAndEnabled(qx::engine::RecordingServicesEngine& services) {
  services.answer("QueryCommandState", [](QVariantList& a) {
    a[2] = kEveryCommandOn;
    return 0;
  });
  services.answer("QueryCommandStates", [](QVariantList& a) {
    const qsizetype n = a[0].value<QList<qint32>>().size();
    a[1] = QVariant::fromValue(QList<qint32>(n, kEveryCommandOn));
    a[2] = QVariant::fromValue(QList<qint32>(n, 0));
    a[3] = QStringList(n, QString());
    return 0;
  });
}

}  // namespace qx::bench
