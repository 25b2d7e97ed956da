#pragma once

#include "core/json.h"
#include "platform/feedback_signal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace quilvo::test {

class CountingFeedback : public FeedbackSignal {
public:
    void trigger() override { ++count; }
    int count = 0;
};

// JSON text written with single quotes, for readability.
inline QByteArray q(const char* text) {
    return QByteArray(text).replace('\'', '"');
}

// Writes (or replaces) a file readable by its owner only, as the program keeps its settings,
// creating its folders; false when that fails.
inline bool writeFile(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           file.write(bytes) == bytes.size();
}

// A settings file in a temporary folder that points the program at `baseUrl`.
inline QString writeSettingsFile(const QTemporaryDir& dir, const QString& baseUrl) {
    const QString path = dir.filePath(QStringLiteral("quilvo_preferences.json"));
    writeFile(path,
              QByteArray::fromStdString(Json{{"quilvo.quilvo_base_url", baseUrl.toStdString()}}.dump()));
    return path;
}

} // namespace quilvo::test
