/*
 * Parses a link text, compares the encyclopedia it names with the one open in the engine, and
 * passes the item's class, type and id to the routine OpenItemFromBrowser. A text that does not
 * parse is refused silently; the later refusals show a message box.
 */
#include "main/commands/ItemLinks.h"

#include "main/commands/CommandHandlers.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/ItemLink.h"
#include "platform/win/MessageBox.h"

namespace qx::main {

namespace {

const QString kCaption = QStringLiteral("Follow Link");

// The open encyclopedia's display name, "" when none is open.
QString openEncyclopedia() {
  if (!state().gImfEngine) return {};
  try {
    QVariantList args{QString(), 1024};
    // The name comes back in the first element of args, so the list has to be a variable that
    // outlives the call.
    qx::com::call(state().gImfEngine, "QXGetEncyclopediaDisplayName", args);
    return args.value(0).toString();
  } catch (const qx::com::ComError&) {
    return {};
  }
}

}  // namespace

bool IsItemLink(const QString& text) { return qx::engine::parseItemLink(text).has_value(); }

bool FollowItemLink(const QString& text) {
  const std::optional<qx::engine::ItemLink> link = qx::engine::parseItemLink(text);
  if (!link) return false;
  const QString open = openEncyclopedia();
  // Case is ignored, so "Sales" matches "SALES". The separate empty test matters: without it, an
  // empty encyclopedia name in the link would equal the "" that means none is open.
  if (open.isEmpty() || open.compare(link->encyclopedia, Qt::CaseInsensitive) != 0) {
    qx::win::MsgBox(QStringLiteral("The link names \"%1\" of the encyclopedia \"%2\"; open that encyclopedia to follow it.")
                        .arg(link->name, link->encyclopedia),
                    qx::win::vbExclamation, kCaption);
    return false;
  }
  WriteLog(QStringLiteral("Following the link to item %1").arg(link->id));
  try {
    commandHandlers().RunRoutine(QStringLiteral("OpenItemFromBrowser"), {link->itemClass, link->type, link->id, false, false, 0});
  } catch (const qx::com::ComError& e) {
    qx::win::MsgBox(QStringLiteral("\"%1\" could not be opened: %2").arg(link->name, e.description()), qx::win::vbExclamation, kCaption);
    return false;
  }
  return true;
}

}  // namespace qx::main
