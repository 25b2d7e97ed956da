#pragma once

#include "fake_service.h"

#include <QThread>
#include <memory>

namespace quilvo::test {

// A FakeService on a thread of its own: building and sending a large answer never holds up the
// thread under test, so that a watch on that thread times the program, not its fixture.
class ServiceThread {
public:
    ServiceThread() {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_anchor, [this] { m_service = std::make_unique<FakeService>(); }, Qt::BlockingQueuedConnection);
    }
    ~ServiceThread() {
        // Its sockets belong to its thread: they go there.
        QMetaObject::invokeMethod(
            &m_anchor, [this] { m_service.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ServiceThread(const ServiceThread&) = delete;
    ServiceThread& operator=(const ServiceThread&) = delete;

    FakeService& service() { return *m_service; }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<FakeService> m_service;
};

} // namespace quilvo::test
