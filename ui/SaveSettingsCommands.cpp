/*
 * Reads and changes two save settings held in the session's SceneStore. Both commands stop with a
 * status message while no scene is loaded, and otherwise end in SetSaveSettings, which writes the
 * pair and signals the change. A command that changes one setting passes the other back as it
 * stands.
 */
#include "ui/SaveSettingsCommands.h"

#include <optional>
#include <string>

#include "export/NamePrefix.h"
#include "ui/SceneSession.h"
#include "ui/StatusText.h"

namespace trivert {

namespace {

// The settings of the shown scene's saves, which its switches file keeps.
void SetSaveSettings(SceneSession& session, bool optimize, const std::string& prefix) {
    SceneStore& store = session.Store();
    store.OptimizeOrder = optimize ? 1 : 0;
    store.IncludePrefix = prefix;
    // SavedSwitches::HasUnsavedChanges compares both fields with their saved values, so its answer
    // may differ from here on.
    emit session.UnsavedChanged();
}

}  // namespace

bool OptimizeOrderOn(SceneSession& session) {
    return session.Store().OptimizeOrder != 0;
}

void ToggleOptimizeOrder(SceneSession& session) {
    const SceneStore& store = session.Store();
    if (store.FileLoaded == 0) {
        emit session.Status(NothingLoadedStatus(QStringLiteral("optimize")));
        return;
    }
    SetSaveSettings(session, store.OptimizeOrder == 0, store.IncludePrefix);
}

void AskIncludePrefix(SceneSession& session, QWidget* owner) {
    const SceneStore& store = session.Store();
    if (store.FileLoaded == 0) {
        emit session.Status(NothingLoadedStatus(QStringLiteral("prefix")));
        return;
    }
    const QString title = QStringLiteral("Include Prefix");
    const std::optional<QString> answer = session.Dialogs().AskText(
        owner, title,
        QStringLiteral("Text in front of every name the C include file defines (upper-cased for its constants); "
                       "empty for none:"),
        QString::fromStdString(store.IncludePrefix));
    if (!answer) return;
    // Trimmed before the check: " ship_ " is judged and stored as "ship_", while blanks alone
    // become empty, skip the check and clear the prefix.
    const std::string prefix = answer->trimmed().toStdString();
    if (!prefix.empty() && !IsUsablePrefix(prefix)) {
        session.Dialogs().ShowWarning(owner, title, QString::fromStdString(PrefixRefusal(prefix)));
        return;
    }
    SetSaveSettings(session, store.OptimizeOrder != 0, prefix);
}

}  // namespace trivert
