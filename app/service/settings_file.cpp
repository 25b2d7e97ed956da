#include "service/settings_file.h"

#include "core/logging.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quilvo {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void setAsideBroken(const QString& path, const char* why) {
    const QString aside = moveAside(path);
    if (aside.isEmpty())
        qCWarning(lcService).noquote()
            << QStringLiteral("Preferences file %1 %2; starting with empty settings "
                              "(it could not be moved aside)")
                   .arg(path, QLatin1String(why));
    else
        qCWarning(lcService).noquote()
            << QStringLiteral("Preferences file %1 %2; starting with empty settings, the file is kept as %3")
                   .arg(path, QLatin1String(why), aside);
}

// The file holds the session cookie. (Windows keeps it in the user's own profile instead.)
void tightenPermissions(QFile& file) {
#ifdef Q_OS_UNIX
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (file.permissions() & others) {
        if (file.setPermissions(ownerOnly))
            qCWarning(lcService).noquote()
                << QStringLiteral("Preferences file %1 was readable by others; now by its owner only")
                       .arg(file.fileName());
        else
            qCWarning(lcService).noquote()
                << QStringLiteral("Preferences file %1 is readable by others and cannot be restricted")
                       .arg(file.fileName());
    }
#else
    Q_UNUSED(file);
#endif
}

// What the file holds, up to `limit` bytes, in pieces: asking QFile for the whole limit at once
// would reserve that much memory for a file of a few hundred bytes (and, once released, leave the
// allocator keeping blocks of that size around for good).
QByteArray readAtMost(QFile& file, qint64 limit) {
    constexpr qint64 pieceBytes = 64 * 1024;
    QByteArray bytes;
    while (bytes.size() < limit) {
        const QByteArray piece = file.read(std::min(pieceBytes, limit - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    return bytes;
}

} // namespace

QString moveAside(const QString& path) {
    QString aside = path + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".bad.%1").arg(n);
    return QFile::rename(path, aside) ? aside : QString();
}

std::shared_ptr<SettingsFileContent> readSettingsFile(const QString& path, qint64 maxBytes) {
    auto result = std::make_shared<SettingsFileContent>();
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return result;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        result->unreadable = true;
        qCWarning(lcService).noquote()
            << QStringLiteral("Preferences file %1 cannot be read (%2); starting with empty settings")
                   .arg(path, info.isDir() ? QStringLiteral("it is a folder") : file.errorString());
        return result;
    }
    tightenPermissions(file);
    if (file.size() > maxBytes) {
        file.close();
        setAsideBroken(path, "is too large");
        return result;
    }
    const QByteArray bytes = readAtMost(file, maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result->unreadable = true;
        qCWarning(lcService).noquote()
            << QStringLiteral("Preferences file %1 cannot be read (%2); starting with empty settings")
                   .arg(path, file.errorString());
        return result;
    }
    file.close();
    if (bytes.size() > maxBytes) {
        setAsideBroken(path, "is too large");
        return result;
    }
    if (bytes.trimmed().isEmpty())
        return result;
    auto value = parseJson(bytes);
    if (!value) {
        setAsideBroken(path, "is not valid JSON");
        return result;
    }
    // Valid JSON of another kind (an array, a number) reads as no settings at all.
    if (value->is_object())
        result->object = std::move(*value);
    return result;
}

} // namespace quilvo
