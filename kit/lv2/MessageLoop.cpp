// The framework's Linux message loop for plug-ins, which needs its X11
// declarations: defined before any of its headers is read.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include "kit/lv2/MessageLoop.h"

namespace kellwyn::lv2
{
struct PluginMessageThread::Thread
{
    juce::SharedResourcePointer<juce::MessageThread> thread;
};

PluginMessageThread::PluginMessageThread (MessageLoop who)
    : thread (who == MessageLoop::ownThread ? std::make_unique<Thread>() : nullptr)
{
}

PluginMessageThread::~PluginMessageThread() = default;

struct EditorMessageLoop::Loop
{
    juce::SharedResourcePointer<juce::HostDrivenEventLoop> loop;
};

EditorMessageLoop::EditorMessageLoop (MessageLoop who)
    : loop (who == MessageLoop::ownThread ? std::make_unique<Loop>() : nullptr)
{
}

EditorMessageLoop::~EditorMessageLoop() = default;

void EditorMessageLoop::dispatch()
{
    if (loop != nullptr)
        loop->loop->processPendingEvents();
}
} // namespace kellwyn::lv2
