#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

// The one thread on which the synthesisers run (libespeak-ng and SVOX Pico keep global state
// and are called from one thread only), so that rendering speech never keeps the window from
// answering. Tasks run one after another in the order they were given.
class SynthesisThread {
public:
    SynthesisThread();
    // Runs the tasks given, then ends.
    ~SynthesisThread();
    SynthesisThread(const SynthesisThread&) = delete;
    SynthesisThread& operator=(const SynthesisThread&) = delete;

    void post(std::function<void()> task);
    // Runs `f` on the thread and waits for its result; its exception is raised here.
    template <class F>
    auto call(F f) -> decltype(f()) {
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto result = task.get_future();
        post([&task] { task(); });
        return result.get();
    }

private:
    void work();
    std::mutex mutex_;
    std::condition_variable wanted_;
    std::deque<std::function<void()>> tasks_;
    bool closing_ = false;
    std::thread thread_;
};
