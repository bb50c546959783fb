#pragma once

namespace vesk {

// How far a calculation worker stands back behind the user-interface thread.
enum class WorkerPriority { belowNormal, lowest };

// The calling thread's id as the system numbers threads.
int CurrentThreadId();
// Lowers the thread (of this process) to the priority; a thread already at
// or below it keeps its own, so a priority is only ever lowered. A refusal
// of the system goes to the trace: the thread then runs on as it is.
void LowerThreadPriority(int threadId, WorkerPriority priority);

}  // namespace vesk
