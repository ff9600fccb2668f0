#pragma once

#include "lifecycle/Lv2TestHost.h"

#include <lv2/ui/ui.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The plug-in's own X11 UI opened as a host opens it: in a window of ours, with instance-access to the
// plug-in and idle calls from the host, recording what it writes to the plug-in's ports. Needs an X display;
// throws std::runtime_error without one, or when the bundle has no X11 UI that loads. Close it before the
// instance.
class Lv2TestUi
{
  public:
    struct Write
    {
        uint32_t port;
        uint32_t bufferSize;
        uint32_t protocol;
        float value;
    };

    Lv2TestUi(Lv2TestHost& host, Lv2TestHost::Instance& instance);
    ~Lv2TestUi();
    Lv2TestUi(const Lv2TestUi&) = delete;
    Lv2TestUi& operator=(const Lv2TestUi&) = delete;

    void idle();
    // What the UI wrote since the last call.
    std::vector<Write> takeWrites();

  private:
    struct HostWindow; // Xlib's names stay out of this header: its macros clash with others'

    struct UiLibrary
    {
        explicit UiLibrary(const Lv2TestHost& host);
        ~UiLibrary();
        UiLibrary(const UiLibrary&) = delete;
        UiLibrary& operator=(const UiLibrary&) = delete;
        void* library = nullptr;
        const LV2UI_Descriptor* descriptor = nullptr;
        std::string bundlePath;
    };

    static void write(LV2UI_Controller controller, uint32_t port, uint32_t bufferSize, uint32_t protocol,
                      const void* buffer);

    std::unique_ptr<HostWindow> hostWindow;
    UiLibrary library;
    LV2UI_Handle ui = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    std::vector<Write> writes;
};
