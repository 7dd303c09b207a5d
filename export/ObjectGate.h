// A writer's wait for an object that another part of the save is still preparing: the
// writers that take one call Await before they read an exported object, in file order.
#pragma once

namespace trivert {

class ObjectGate {
public:
    // Returns once object `object` of the store may be read.
    virtual void Await(int object) = 0;

protected:
    ~ObjectGate() = default;
};

}  // namespace trivert
