#include "HostFixture.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr int kBlocksWhileOpen = 20;
constexpr int kMessageLoopMsPerBlock = 25;

// Xlib's own handler ends the process at the first error; desktop hosts note the error and go on. JUCE leaves
// the handler to its host, and its windows ask for atoms that a display without a window manager lacks.
int passOverXError(Display*, XErrorEvent*)
{
    return 0;
}

class HostEditor : public LoadedPluginTest
{
};
} // namespace

// A host opens the plug-in's editor in a window of its own while the plug-in plays, lets its message loop run
// (the editor's timers repaint it), and closes it before it removes the plug-in, which plays on meanwhile.
TEST_P(HostEditor, OpensRunsAndClosesWhileThePluginPlays)
{
    XSetErrorHandler(passOverXError);
    ASSERT_TRUE(plugin->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    EXPECT_GT(editor->getWidth(), 0);
    EXPECT_GT(editor->getHeight(), 0);
    editor->addToDesktop(0);
    editor->setVisible(true);
    for (int block = 0; block < kBlocksWhileOpen; ++block)
    {
        renderOneBlock(*plugin);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kMessageLoopMsPerBlock);
    }
    editor.reset();
    renderOneBlock(*plugin);
}

INSTANTIATE_TEST_SUITE_P(Formats, HostEditor,
                         ::testing::Values(HostedPlugin::Format::vst3, HostedPlugin::Format::lv2),
                         [](const auto& formatInfo)
                         { return std::string(HostedPlugin::nameOf(formatInfo.param)); });
