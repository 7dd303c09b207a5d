#include "import3ds/Load3ds.h"

namespace trivert {

void Load3dsFile(SceneStore&, Platform&) {}
void Load3dsFromMemory(SceneStore&, Platform&, std::span<const std::uint8_t>) {}

}  // namespace trivert
