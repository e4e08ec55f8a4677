#pragma once

#include <memory>

namespace kellwyn::lv2
{
/** Who runs the framework's message loop (its timers, repaints and
    asynchronous calls) while a host has the plug-in. */
enum class MessageLoop
{
    /** A plug-in binary: a thread of the plug-in's own while no editor is
        open; while one is, the host's UI thread, at each of the editor's
        idle calls (the framework's host-driven loop). */
    ownThread,
    /** A program that runs the framework's loop itself (the unit tests). */
    caller
};

/** Keeps the plug-in's message thread running while it exists (ownThread). */
class PluginMessageThread
{
public:
    explicit PluginMessageThread (MessageLoop);
    ~PluginMessageThread();

private:
    struct Thread;
    std::unique_ptr<Thread> thread;
};

/** Makes the calling thread (the host's UI thread) the message thread while
    it exists, and dispatches what waits on each call (ownThread). */
class EditorMessageLoop
{
public:
    explicit EditorMessageLoop (MessageLoop);
    ~EditorMessageLoop();

    void dispatch();

private:
    struct Loop;
    std::unique_ptr<Loop> loop;
};
} // namespace kellwyn::lv2
