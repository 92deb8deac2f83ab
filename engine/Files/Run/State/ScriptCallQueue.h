// Calls other threads post for the main thread, run once a step at the start of the
// asynchronous event phase.
#pragma once

using ScriptCallFn = void (*)(void* data);

// Queues fn(data); any thread.
void ScriptCallQueue_Post(ScriptCallFn fn, void* data);
// Runs the calls queued so far, oldest first, on the calling (main) thread. A call posted
// while they run waits for the next run.
void ScriptCallQueue_Run();
// Drops queued calls without running them (shutdown, tests).
void ScriptCallQueue_Clear();
