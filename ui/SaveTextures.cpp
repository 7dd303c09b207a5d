/*
 * Carries one save's texture pictures through three steps that share a TexturesBesideSave: the
 * plan, the writing, and the report built from each picture's outcome. The later steps go by the
 * plan and not by the setting, so flipping the setting during a save does not alter that save.
 */
#include "ui/SaveTextures.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "os/Path.h"
#include "save/Textures.h"
#include "ui/AppSettings.h"
#include "ui/Commands.h"
#include "ui/StatusText.h"

namespace trivert {

namespace {

SettingKey KeyOf(int id) {
    (void)id;  // Write Textures Beside Saves is the only such setting
    return SettingKey::WriteTextures;
}

}  // namespace

bool SaveSettingOn(int id) {
    return ReadSetting(KeyOf(id)).toBool();
}

void FlipSaveSetting(int id) {
    WriteSetting(KeyOf(id), !SaveSettingOn(id));
}

// With 2 written, 1 failed and a.bmp skipped: "2 textures written beside it, 1 could not be
// written; not found or not a file name: a.bmp".
QString TexturesWrittenText(int written, const QStringList& skipped, int failed) {
    QString text = written == 1 ? QStringLiteral("1 texture written beside it")
                                : QStringLiteral("%1 textures written beside it").arg(written);
    if (failed > 0) text += QStringLiteral(", %1 could not be written").arg(failed);
    if (!skipped.isEmpty()) text += QStringLiteral("; not found or not a file name: %1").arg(skipped.join(", "));
    return text;
}

TexturesBesideSave PlanTexturesBesideSave(const QString& savedPath) {
    TexturesBesideSave plan;
    plan.on = SaveSettingOn(IDM_WRITE_TEXTURES);
    // A relative path is resolved against the current directory here, before the writing starts.
    // The view below borrows these bytes, so they need a variable of their own.
    const QByteArray folder = QFile::encodeName(QFileInfo(savedPath).absolutePath());
    plan.folder = os::PathFromUtf8(std::string_view(folder.constData(), static_cast<std::size_t>(folder.size())));
    return plan;
}

void WriteTexturesBesideSave(const SceneStore& store, TexturesBesideSave& plan) {
    if (!plan.on) return;
    plan.pictures = FindSavedTextures(store);
    if (!plan.pictures.empty()) WriteTextures(store, plan.pictures, plan.folder);
}

void AddTexturesStatus(const TexturesBesideSave& plan, StatusMessage& message) {
    // The list is also empty when SceneSession::WriteFile left out the writing step, as for a
    // scene without live objects.
    if (!plan.on || plan.pictures.empty()) return;
    int written = 0;
    int failed = 0;
    QStringList skipped;
    for (const TexturePicture& picture : plan.pictures) {
        if (picture.outcome == TextureOutcome::Written) ++written;
        if (picture.outcome == TextureOutcome::CantWrite) ++failed;
        if (picture.outcome == TextureOutcome::Missing || picture.outcome == TextureOutcome::BadName)
            skipped << QString::fromStdString(picture.name);
    }
    const QString text = TexturesWrittenText(written, skipped, failed);
    message.text += QStringLiteral(". ") + text;
    message.toolTip += QStringLiteral(". ") + text;
    // Only ever raised here, so a warning the save itself set stays.
    if (failed > 0 || !skipped.isEmpty()) message.warning = true;
}

}  // namespace trivert
