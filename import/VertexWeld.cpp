/*
 * Starts each mesh by raising a stamp number; NextMesh must run before the first lookup, because
 * the stamps start at zero.
 */
#include "import/VertexWeld.h"

namespace trivert {

VertexWeld::VertexWeld(std::size_t sourceVertices)
    : stamp_(sourceVertices, 0), local_(sourceVertices, 0), texcoord_(sourceVertices, NO_TEXCOORD) {}

void VertexWeld::NextMesh() {
    ++current_;
    others_.clear();
}

}  // namespace trivert
