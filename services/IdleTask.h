// IdleTask: work the idle worker runs at each idle run, on the worker's
// thread. Destroying the worker waits for a task in progress only for a
// bounded time (IdleWorkerThread::kStopWait); a task that runs on past it,
// at exit say, runs while the process tears down and must not count on
// anything that exit destroys.
#pragma once

#include "modules/system/Export.h"

class COREKIT_API IdleTask {
public:
    virtual void OnIdle() = 0;

protected:
    ~IdleTask() = default;
};
