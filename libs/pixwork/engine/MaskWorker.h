#pragma once

#include <QDebug>
#include <QString>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace pixwork {

// The mask worker: one thread beside the render thread for selection masks,
// superpixels, the object brush and stroke boxes. Tasks run in the order
// given; a task given under the slot of one waiting is dropped, and one
// running under it is told to stop (it then posts nothing).
//
// Work for later (a mask made ahead for an image not shown yet) is given as
// Background: it waits while any ordinary task waits, so a request the
// window is waiting on never queues behind it. A background task passed
// over kMaxPassedOver times runs next all the same, so a steady stream of
// requests cannot hold it back for ever. A running task is never stopped
// for priority.
class MaskWorker
{
public:
    using Task = std::function<void(const std::atomic_bool &cancel)>;
    enum class Priority { Normal, Background };
    static constexpr int kMaxPassedOver = 4;

    MaskWorker() : m_thread([this] { loop(); }) {}

    ~MaskWorker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            if (m_running)
                m_running->cancel->store(true);
            m_queue.clear();
        }
        m_cv.notify_all();
        m_thread.join();
    }

    MaskWorker(const MaskWorker &) = delete;
    MaskWorker &operator=(const MaskWorker &) = delete;

    // An empty slot never replaces anything.
    void submit(const QString &slot, Task task, Priority priority = Priority::Normal)
    {
        {
            std::lock_guard lock(m_mutex);
            if (!slot.isEmpty()) {
                m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                             [&](const std::shared_ptr<Job> &j) { return j->slot == slot; }),
                              m_queue.end());
                if (m_running && m_running->slot == slot)
                    m_running->cancel->store(true);
            }
            m_queue.push_back(std::make_shared<Job>(
                Job {slot, std::move(task), std::make_shared<std::atomic_bool>(false), priority}));
        }
        m_cv.notify_all();
    }

private:
    struct Job
    {
        QString slot;
        Task task;
        std::shared_ptr<std::atomic_bool> cancel;
        Priority priority = Priority::Normal;
        int passedOver = 0;
    };

    // The next task: the oldest ordinary one, unless the oldest background
    // task has waited long enough; else the oldest background one.
    std::shared_ptr<Job> takeNext()
    {
        auto background = std::find_if(m_queue.begin(), m_queue.end(),
                                       [](const std::shared_ptr<Job> &j) { return j->priority == Priority::Background; });
        auto normal = std::find_if(m_queue.begin(), m_queue.end(),
                                   [](const std::shared_ptr<Job> &j) { return j->priority == Priority::Normal; });
        auto chosen = normal;
        if (normal == m_queue.end() || (background != m_queue.end() && (*background)->passedOver >= kMaxPassedOver))
            chosen = background;
        else
            for (const std::shared_ptr<Job> &j : m_queue)
                if (j->priority == Priority::Background)
                    ++j->passedOver;
        std::shared_ptr<Job> job = *chosen;
        m_queue.erase(chosen);
        return job;
    }

    void loop()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                if (m_stop)
                    return;
                job = takeNext();
                m_running = job;
            }
            try {
                job->task(*job->cancel);
            } catch (const std::exception &e) {
                qCritical() << "[ENGINE] Mask work failed:" << e.what();
            }
            std::lock_guard lock(m_mutex);
            m_running.reset();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::shared_ptr<Job>> m_queue;
    std::shared_ptr<Job> m_running;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace pixwork
