/*
 * Runs posted tasks one at a time, in order, on its own thread: post queues under the mutex and
 * wakes the worker; the destructor sets closing_, wakes it and joins.
 */
#include "engine/synthesis_thread.h"

#include <sys/resource.h>
#include <unistd.h>

// thread_ is declared last, so the mutex, queue and flag exist before work starts.
SynthesisThread::SynthesisThread() : thread_([this] { work(); }) {}

SynthesisThread::~SynthesisThread() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wanted_.notify_one();
    thread_.join();
}

void SynthesisThread::post(std::function<void()> task) {
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wanted_.notify_one();
}

void SynthesisThread::work() {
    // Below the window in the processor's queue: on a busy machine the window answers first.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wanted_.wait(lock, [this] { return closing_ || !tasks_.empty(); });
            // The queue is empty here only once closing_ is set, so every queued task runs before
            // the thread returns.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}
