/*
 * Runs encoder jobs on a fixed set of worker threads. submit queues a job; a worker takes it, runs
 * encodeMp3File and stores the row with its outcome in the done list. The worker then calls the
 * finished callback on its own thread, and the caller collects the results with takeFinished. One
 * mutex guards the queue, the done list, the pending count and the closing flag.
 */
#include "core/encoder_pool.h"

#include <sys/resource.h>
#include <unistd.h>

EncoderPool::EncoderPool(int workers, std::function<void()> finished)
    : finished_(std::move(finished)) {
    // A worker count of zero or less still gets one worker, so submitted jobs always run.
    for (int i = 0; i < std::max(workers, 1); ++i) threads_.emplace_back([this] { work(); });
}

EncoderPool::~EncoderPool() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wanted_.notify_all();
    // Workers return only once the queue is empty, so every job submitted before destruction is
    // still encoded before the joins finish.
    for (std::thread& t : threads_) t.join();
}

void EncoderPool::submit(Job job) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        ++pending_;
    }
    wanted_.notify_one();
}

std::vector<EncoderPool::Done> EncoderPool::takeFinished() {
    const std::lock_guard lock(mutex_);
    // pending_ counts a job from submit until its result is collected here, so results that are
    // finished but not yet taken still count.
    pending_ -= static_cast<int>(done_.size());
    return std::exchange(done_, {});
}

int EncoderPool::pending() const {
    const std::lock_guard lock(mutex_);
    return pending_;
}

int EncoderPool::coreCount() {
    // hardware_concurrency may report 0 when it cannot tell; the pool then plans for one core.
    return std::max(1u, std::thread::hardware_concurrency());
}

void EncoderPool::work() {
    // Below the window in the processor's queue, and so the encoders this thread starts: on a
    // busy machine the window answers first.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wanted_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) return;  // closing, and nothing left to do
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Done done{job.row, {}};
        try {
            done.outcome = encodeMp3File(job.program, job.arguments, job.mp3, job.limits);
        } catch (...) {
            // An exception from the encoding still yields a result for the row, marked as not
            // started, so the row is not lost from pending().
            done.outcome.started = false;
        }
        {
            const std::lock_guard lock(mutex_);
            done_.push_back(std::move(done));
        }
        if (finished_) finished_();
    }
}
