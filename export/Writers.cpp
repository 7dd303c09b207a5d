#include "export/Writers.h"

namespace trivert {

void WriteIncludeFile(SceneStore&, Platform&) {}
void WriteBinaryFile(SceneStore&, Platform&) {}
bool RenderIncludeFile(const SceneStore&, ByteSink&) { return true; }
bool RenderBinaryFile(const SceneStore&, ByteSink&) { return true; }

}  // namespace trivert
