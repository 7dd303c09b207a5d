// The few user-interface calls that the loader and the writers make. The desktop
// application, the command line and the tests each supply their own implementation.
#pragma once

namespace trivert {

inline constexpr const char* ERROR_BOX_TITLE = "I/O Error";

class Platform {
public:
    virtual ~Platform() = default;

    // Modal error box titled "I/O Error" with an OK button; returns once it is closed.
    virtual void ShowErrorBox(const char* text) = 0;

    // New title for the main window.
    virtual void SetWindowTitle(const char* title) = 0;

    // Drops the object list and builds it anew from the store's rows.
    virtual void RebuildObjectList() = 0;
};

// A platform that does nothing; useful where a caller has no window at all.
class SilentPlatform : public Platform {
public:
    void ShowErrorBox(const char*) override {}
    void SetWindowTitle(const char*) override {}
    void RebuildObjectList() override {}
};

}  // namespace trivert
