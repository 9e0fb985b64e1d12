#include "platform/BackgroundJob.h"

#include <system_error>

void BackgroundJob::start(std::function<void()> step) {
    wait();
    if (!step) return;
    try {
        thread_ = std::thread(step);
    } catch (const std::system_error&) {
        step();
    }
}

void BackgroundJob::wait() {
    if (thread_.joinable()) thread_.join();
}
