// The external diagram editor's drawings over the open encyclopedia: the drawing of a diagram
// of an external type (a diagram type marked vox in the metamodel) is the stored file named by
// the diagram's "DGX File Name". A save stores the diagram's item (with its checks of
// read-only workspaces, frozen items and other sessions' locks, and its history row) and the
// file in one transaction. An editing editor holds the diagram's lock. Installed when this
// library loads.
#include "platform/engine/EncyTransaction.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/ui/VoxEditor.h"

#include <memory>

namespace qx::engine {
namespace {

bool failed(QString* error, const QString& text) {
  *error = text;
  return false;
}

QString reason(const Error& err, const QString& otherwise) { return err.message.isEmpty() ? otherwise : err.message; }

class EngineVoxStore : public qx::ui::VoxDrawingStore {
 public:
  bool read(qint32 ddId, QByteArray* data, QString* name, QString* error) override {
    Encyclopedia* ency = EngineState::instance().encyclopedia();
    if (!ency) return failed(error, QStringLiteral("No encyclopedia is open."));
    ItemRecord record;
    QString file;
    if (!diagram(*ency, ddId, &record, &file, error)) return false;
    *name = record.item.name;
    Error err;
    data->clear();
    if (!ency->files().exists(file)) return true;  // nothing drawn yet
    return ency->files().read(file, data, &err) ||
           failed(error, reason(err, QStringLiteral("The drawing file \"%1\" cannot be read.").arg(file)));
  }

  bool write(qint32 ddId, const QByteArray& data, QString* error) override {
    Encyclopedia* ency = EngineState::instance().encyclopedia();
    if (!ency) return failed(error, QStringLiteral("No encyclopedia is open."));
    ItemRecord record;
    QString file;
    if (!diagram(*ency, ddId, &record, &file, error)) return false;
    Error err;
    EncyTransaction tx(ency->store().connection());
    if (!tx.ok(&err) || !ency->store().save(record, &err) || !ency->files().write(file, data, &err) || !tx.commit(&err))
      return failed(error, reason(err, QStringLiteral("The drawing could not be stored.")));
    return true;
  }

  // The same counted lock a diagram window takes, so that the other session's windows and
  // editors see the diagram as being edited.
  bool lock(qint32 ddId, QString* error) override {
    EngineState& state = EngineState::instance();
    if (!state.encyclopedia()) return failed(error, QStringLiteral("No encyclopedia is open."));
    Error err;
    return state.lockItem(ddId, &err) || failed(error, reason(err, QStringLiteral("The diagram cannot be locked.")));
  }

  void unlock(qint32 ddId) override {
    EngineState& state = EngineState::instance();
    if (state.encyclopedia()) state.unlockItem(ddId);
  }

 private:
  // The diagram and the name of its drawing file; refused for an item that is not a diagram of
  // an external type.
  static bool diagram(Encyclopedia& ency, qint32 ddId, ItemRecord* record, QString* file, QString* error) {
    Error err;
    if (!ency.store().read(ddId, record, &err))
      return failed(error, reason(err, QStringLiteral("The diagram %1 cannot be read.").arg(ddId)));
    const MetaType* type = ency.metamodel().type(record->item.itemClass, record->item.type);
    if (record->item.itemClass != kDiagramClass || !type || !type->vox)
      return failed(error, QStringLiteral("\"%1\" is no diagram of a drawing type.").arg(record->item.name));
    if (!ency.store().propertyValue(*record, QLatin1String(ModelStore::kDgxFileNameProperty), file, &err) ||
        file->isEmpty())
      return failed(error, reason(err, QStringLiteral("The diagram \"%1\" names no drawing file.").arg(record->item.name)));
    return true;
  }
};

const bool g_installed = (qx::ui::setVoxDrawingStoreFactory([] { return std::make_unique<EngineVoxStore>(); }), true);

}  // namespace
}  // namespace qx::engine
