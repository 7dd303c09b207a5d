// The desktop's Write Textures Beside Saves: a setting remembered across sessions; while it
// is on, each save also writes the pictures of the saved objects' materials into the saved
// file's folder, as trivert-cli --textures does (save/Textures.h), on the save's own thread,
// and its status line says how many.
#pragma once

#include <QString>
#include <filesystem>
#include <vector>

#include "save/Textures.h"
#include "scene/SceneStore.h"

namespace trivert {

struct StatusMessage;

// Whether the setting of the command `id` (a SaveSetting row of the command table) is on.
bool SaveSettingOn(int id);
// Turns it off when on, on when off.
void FlipSaveSetting(int id);

// The pictures a save writes beside its file: asked for on the window's thread (the setting
// and the folder), written on the save's thread after the file, told on the window's thread.
struct TexturesBesideSave {
    bool on = false;                       // Write Textures Beside Saves was on when the save began
    std::filesystem::path folder;          // the saved file's folder
    std::vector<TexturePicture> pictures;  // what was found and written, once written
};

// What a save of `savedPath` is to do with its pictures, by the setting as it stands.
TexturesBesideSave PlanTexturesBesideSave(const QString& savedPath);

// Writes the pictures of `store`'s saved objects into the plan's folder, when the plan is on.
// Calls no Qt function that needs the window's thread.
void WriteTexturesBesideSave(const SceneStore& store, TexturesBesideSave& plan);

// Adds to `message` how many pictures were written and which were skipped (then as a warning);
// nothing when the plan was off or the scene names no picture.
void AddTexturesStatus(const TexturesBesideSave& plan, StatusMessage& message);

// The words for the status line: " 3 textures written beside it." and what was skipped.
QString TexturesWrittenText(int written, const QStringList& skipped, int failed);

}  // namespace trivert
