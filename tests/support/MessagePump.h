#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own step of its message loop (defined in its native
// messaging code). Its public wrapper, runDispatchLoopUntil, exists only in
// builds that permit modal loops, which plug-ins must not.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace kellwyn::test
{
/** Delivers every message waiting on the message thread, as a host's event
    loop would between two user actions. Call on the message thread. */
inline void dispatchPendingMessages()
{
    JUCE_ASSERT_MESSAGE_THREAD
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace kellwyn::test
