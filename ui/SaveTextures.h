// The desktop's Write Textures Beside Saves: a setting remembered across sessions; while it
// is on, each save also writes the pictures of the saved objects' materials into the saved
// file's folder, as trivert-cli --textures does (save/Textures.h), and its status line says
// how many.
#pragma once

#include <QString>

#include "scene/SceneStore.h"

namespace trivert {

struct StatusMessage;

// Whether the setting of the command `id` (a SaveSetting row of the command table) is on.
bool SaveSettingOn(int id);
// Turns it off when on, on when off.
void FlipSaveSetting(int id);

// With Write Textures Beside Saves on, writes the pictures of `store`'s saved objects beside
// `savedPath` and adds to `message` how many were written and which were skipped (then as a
// warning). Does nothing while the setting is off or when the scene names no picture.
void AddTexturesBesideSave(const SceneStore& store, const QString& savedPath, StatusMessage& message);

// The words for the status line: " 3 textures written beside it." and what was skipped.
QString TexturesWrittenText(int written, const QStringList& skipped, int failed);

}  // namespace trivert
