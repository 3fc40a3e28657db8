#include "services/RuntimeRegistry.h"

#include "services/ProcessorCount.h"

RuntimeRegistry& RuntimeRegistry::Instance() {
    static RuntimeRegistry registry;
    return registry;
}

RuntimeRegistry::RuntimeRegistry()
    : processorCount_(::GetProcessorCount()), idleWorker_(std::make_unique<IdleWorkerThread>()) {}

RuntimeRegistry::~RuntimeRegistry() {
    // The worker first, before the kept objects its tasks may use: a thread
    // a program started and left running is stopped and waited for, but
    // only for a bounded time, so that a task that does not return cannot
    // hold up exit (the thread keeps what it needs of the worker).
    idleWorker_.reset();
    for (platform::com::IUnknown* object : kept_)
        object->Release();
    kept_.clear();
}

void RuntimeRegistry::KeepAlive(platform::com::IUnknown* object) {
    if (!object)
        return;
    object->AddRef();
    kept_.push_back(object);
}
