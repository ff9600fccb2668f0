/*
 * Loads the plug-in's first X11 UI with dlopen and instantiates it inside a window of its own,
 * handing it the host's URID map, that window as parent, the instance's handle and the idle
 * feature. Members are built window first and destroyed in reverse, so the UI is cleaned up, then
 * its library unloaded, then the window closed. Each port write the UI makes is appended to a
 * vector through the static write callback, whose controller is this object, and takeWrites
 * empties it.
 */
#include "Lv2TestUi.h"

#include <lv2/instance-access/instance-access.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace
{
// The UI's URI picks the descriptor; the binary and bundle are file-system paths.
struct UiFiles
{
    std::string uri;
    std::string binary;
    std::string bundle;
};

// lilv_file_uri_parse allocates the path, so it is copied and then freed; a URI it cannot parse
// gives an empty string.
std::string pathOf(const LilvNode* fileUri)
{
    char* path = lilv_file_uri_parse(lilv_node_as_uri(fileUri), nullptr);
    std::string result = path != nullptr ? path : "";
    lilv_free(path);
    return result;
}

// Only the first X11 UI is taken, because later matches are skipped once the URI is set. The lilv
// collections are freed before the throw, so a plug-in without one leaks nothing.
UiFiles findX11Ui(const Lv2TestHost& host)
{
    LilvNode* x11 = lilv_new_uri(host.getWorld(), LV2_UI__X11UI);
    LilvUIs* uis = lilv_plugin_get_uis(host.getPlugin());
    UiFiles files;
    LILV_FOREACH(uis, it, uis)
    {
        const LilvUI* ui = lilv_uis_get(uis, it);
        if (files.uri.empty() && lilv_ui_is_a(ui, x11))
            files = {lilv_node_as_uri(lilv_ui_get_uri(ui)), pathOf(lilv_ui_get_binary_uri(ui)),
                     pathOf(lilv_ui_get_bundle_uri(ui))};
    }
    lilv_uis_free(uis);
    lilv_node_free(x11);
    if (files.uri.empty())
        throw std::runtime_error("the plug-in has no X11 UI");
    return files;
}

// Xlib's own handler ends the process at the first error. Desktop hosts (GDK's) note the error and go on,
// and JUCE leaves the handler to its host: its windows ask for atoms that a display without a window manager
// does not have.
int xErrors = 0;

int countXError(Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}
} // namespace

struct Lv2TestUi::HostWindow
{
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    Display* display = nullptr;
    Window window = 0;
};

Lv2TestUi::HostWindow::HostWindow() : display(XOpenDisplay(nullptr))
{
    XSetErrorHandler(countXError);
    if (display == nullptr)
        throw std::runtime_error("no X display");
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1200, 800, 0, 0, 0);
    XMapWindow(display, window);
    XFlush(display);
}

Lv2TestUi::HostWindow::~HostWindow()
{
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    if (xErrors > 0)
        std::fprintf(stderr, "%d X errors passed over\n", xErrors);
}

Lv2TestUi::UiLibrary::UiLibrary(const Lv2TestHost& host)
{
    const UiFiles files = findX11Ui(host);
    bundlePath = files.bundle;
    library = dlopen(files.binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        throw std::runtime_error("the UI's binary does not load: " + std::string(dlerror()));
    const auto descriptors = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
    // Descriptors are asked for by index until one's URI equals the UI's or the function returns
    // null; a binary without lv2ui_descriptor skips the loop and ends in the throw below.
    for (uint32_t index = 0; descriptors != nullptr && descriptor == nullptr; ++index)
    {
        const LV2UI_Descriptor* candidate = descriptors(index);
        if (candidate == nullptr)
            break;
        if (files.uri == candidate->URI)
            descriptor = candidate;
    }
    // A constructor that throws gets no destructor call, so the library is closed here.
    if (descriptor == nullptr)
    {
        dlclose(library);
        throw std::runtime_error("the UI's binary has no descriptor for " + files.uri);
    }
}

Lv2TestUi::UiLibrary::~UiLibrary()
{
    dlclose(library);
}

Lv2TestUi::Lv2TestUi(Lv2TestHost& host, Lv2TestHost::Instance& instance)
    : hostWindow(std::make_unique<HostWindow>()), library(host)
{
    LV2_Feature map{LV2_URID__map, host.getUridMap()};
    LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(hostWindow->window)};
    LV2_Feature instanceAccess{LV2_INSTANCE_ACCESS_URI, instance.handle()};
    LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
    const LV2_Feature* features[] = {&map, &parent, &instanceAccess, &idleFeature, nullptr};
    LV2UI_Widget widget = nullptr;
    const LilvNode* pluginUri = lilv_plugin_get_uri(host.getPlugin());
    ui = library.descriptor->instantiate(library.descriptor, lilv_node_as_uri(pluginUri),
                                         library.bundlePath.c_str(), write, this, &widget, features);
    if (ui == nullptr)
        throw std::runtime_error("the plug-in's UI could not be instantiated");
    if (library.descriptor->extension_data != nullptr)
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(
            library.descriptor->extension_data(LV2_UI__idleInterface));
    // The destructor will not run after this throw, so the UI made above is cleaned up first; the
    // library and window members still release themselves.
    if (idleInterface == nullptr)
    {
        library.descriptor->cleanup(ui);
        throw std::runtime_error("the plug-in's UI has no idle interface");
    }
}

Lv2TestUi::~Lv2TestUi()
{
    library.descriptor->cleanup(ui);
}

void Lv2TestUi::idle()
{
    idleInterface->idle(ui);
}

// Swapping leaves the recorded list empty, so each call returns only the writes since the previous
// one.
std::vector<Lv2TestUi::Write> Lv2TestUi::takeWrites()
{
    std::vector<Write> taken;
    taken.swap(writes);
    return taken;
}

// A write that is not one float in protocol 0 is still recorded, with value 0; memcpy reads the
// float without assuming the buffer's alignment.
void Lv2TestUi::write(LV2UI_Controller controller, uint32_t port, uint32_t bufferSize, uint32_t protocol,
                      const void* buffer)
{
    float value = 0.0f;
    if (protocol == 0 && bufferSize == sizeof(float))
        std::memcpy(&value, buffer, sizeof(float));
    static_cast<Lv2TestUi*>(controller)->writes.push_back({port, bufferSize, protocol, value});
}
