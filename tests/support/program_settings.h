#pragma once

// Where the program (a child process of a test or a benchmark) reads its settings from.

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QString>

namespace quilvo::test {

// The program's settings file for a child run whose XDG_DATA_HOME is `dataHome`; on Windows, which
// takes the user's folders from the system alone, the user's own (keep it with UserSettingsKept).
inline QString programSettingsFile(const QString& dataHome) {
#ifdef Q_OS_WIN
    Q_UNUSED(dataHome);
    const QString ownName = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Quilvo"));
    QCoreApplication::setApplicationName(QStringLiteral("Quilvo Desktop"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(ownName);
#else
    const QString folder = dataHome + QStringLiteral("/Quilvo/Quilvo Desktop");
#endif
    return folder + QStringLiteral("/quilvo_preferences.json");
}

// Keeps a settings file that was there before and puts it back afterwards.
struct UserSettingsKept {
    QString path;
    QString kept = path + QStringLiteral(".kept");
    bool had = QFile::exists(path) && (QFile::remove(kept), QFile::rename(path, kept));
    ~UserSettingsKept() {
        QFile::remove(path);
        if (had)
            QFile::rename(kept, path);
    }
};

} // namespace quilvo::test
