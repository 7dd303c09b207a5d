// The Options menu's settings of every save of the shown scene, which its switches file keeps
// too: Optimize for GPU (faces and vertices in vertex cache order) and Include Prefix (the text
// in front of every name the C include file defines).
#pragma once

class QWidget;

namespace trivert {

class SceneSession;

// Whether the shown scene's saves put faces and vertices in vertex cache order.
bool OptimizeOrderOn(SceneSession& session);

// Turns the vertex cache order of the shown scene's saves on or off.
void ToggleOptimizeOrder(SceneSession& session);

// Asks, owned by `owner`, for the prefix of the shown scene's include file names (empty: none);
// a text that cannot start a C identifier is refused with a warning, the prefix unchanged.
void AskIncludePrefix(SceneSession& session, QWidget* owner);

}  // namespace trivert
