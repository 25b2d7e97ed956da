#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace quilvo::test {

// What assistive technology is told while it lives: each accessibility event of the kinds asked
// for, with the text its object then had (its name for an alert, its description otherwise).
class Announcements {
public:
    struct Heard {
        QAccessible::Event type;
        QAccessible::Role role;
        QString text;
    };

    Announcements() {
        s_current = this;
        // Events reach the handler only while assistive technology listens: as if one did.
        if (QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration())
            m_platform = platform->accessibility();
        if (m_platform) {
            m_wasActive = m_platform->isActive();
            m_platform->setActive(true);
        }
        m_previous = QAccessible::installUpdateHandler(&Announcements::record);
    }
    ~Announcements() {
        QAccessible::installUpdateHandler(m_previous);
        if (m_platform)
            m_platform->setActive(m_wasActive);
        s_current = nullptr;
    }
    Announcements(const Announcements&) = delete;
    Announcements& operator=(const Announcements&) = delete;

    const QList<Heard>& heard() const { return m_heard; }
    // Whether an alert with exactly `text` was raised.
    bool alerted(const QString& text) const {
        for (const Heard& one : m_heard)
            if (one.type == QAccessible::Alert && one.role == QAccessible::AlertMessage && one.text == text)
                return true;
        return false;
    }
    QStringList alerts() const {
        QStringList texts;
        for (const Heard& one : m_heard)
            if (one.type == QAccessible::Alert)
                texts << one.text;
        return texts;
    }
    QStringList descriptions() const {
        QStringList texts;
        for (const Heard& one : m_heard)
            if (one.type == QAccessible::DescriptionChanged)
                texts << one.text;
        return texts;
    }

private:
    static void record(QAccessibleEvent* event) {
        if (!s_current)
            return;
        QAccessibleInterface* about = event->accessibleInterface();
        if (!about)
            return;
        const QAccessible::Text kind =
            event->type() == QAccessible::Alert ? QAccessible::Name : QAccessible::Description;
        s_current->m_heard.append({event->type(), about->role(), about->text(kind)});
    }

    static inline Announcements* s_current = nullptr;
    QPlatformAccessibility* m_platform = nullptr;
    bool m_wasActive = false;
    QAccessible::UpdateHandler m_previous = nullptr;
    QList<Heard> m_heard;
};

} // namespace quilvo::test
