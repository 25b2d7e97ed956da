#pragma once

#include <QAccessible>
#include <QList>
#include <QMetaEnum>
#include <QString>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace quilvo::test {

// What assistive technology is told while it lives: each accessibility event, with the role,
// name and description its object then had. What a screen reader such as Orca speaks of it: a
// notification that appears (its name), and the object of the last focus event.
class Announcements {
public:
    struct Heard {
        QAccessible::Event type;
        QAccessible::Role role;
        QString name;
        QString description;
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
    // The names of the notifications that appeared, in order: what a reader speaks unasked.
    QStringList notifications() const {
        QStringList texts;
        for (const Heard& one : m_heard)
            if (one.type == QAccessible::ObjectShow && one.role == QAccessible::Notification)
                texts << one.name;
        return texts;
    }
    bool notified(const QString& text) const { return notifications().contains(text); }
    // The objects that took the focus, in order, as "name (role)".
    QStringList focusMoves() const {
        QStringList moves;
        for (const Heard& one : m_heard)
            if (one.type == QAccessible::Focus)
                moves << QStringLiteral("%1 (%2)").arg(one.name, roleName(one.role));
        return moves;
    }
    QString lastFocus() const {
        const QStringList moves = focusMoves();
        return moves.isEmpty() ? QString() : moves.constLast();
    }
    static QString roleName(QAccessible::Role role) {
        return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
    }

private:
    static void record(QAccessibleEvent* event) {
        if (!s_current)
            return;
        QAccessibleInterface* about = event->accessibleInterface();
        if (!about)
            return;
        s_current->m_heard.append({event->type(), about->role(), about->text(QAccessible::Name),
                                   about->text(QAccessible::Description)});
    }

    static inline Announcements* s_current = nullptr;
    QPlatformAccessibility* m_platform = nullptr;
    bool m_wasActive = false;
    QAccessible::UpdateHandler m_previous = nullptr;
    QList<Heard> m_heard;
};

} // namespace quilvo::test
