#pragma once

#include "core/timings.h"
#include "platform/feedback_signal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

namespace quilvo::test {

// The time limits and delays of every test: short enough for a quick run, long enough for a loaded
// machine. Exchanges end within a second; the probe period is long enough that no probe ticks
// unless a test shortens it; the splash and messages pass quickly.
inline Timings shortTimings() {
    using namespace std::chrono_literals;
    Timings t;
    t.ping = 300ms;
    t.exchange = 400ms;
    t.createJob = 700ms;
    t.splashMinimum = 150ms;
    t.probePeriod = 60s;
    t.messageBar = 200ms;
    t.engineDownloadHeaders = 2s;
    t.gpuProbe = 2s;
    t.jobWatch = 150ms;
    return t;
}

class CountingFeedback : public FeedbackSignal {
public:
    void trigger() override { ++count; }
    int count = 0;
};

// A file's whole content, or "<missing>".
inline QByteArray fileContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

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
    writeFile(path, QJsonDocument(QJsonObject{{QStringLiteral("quilvo.quilvo_base_url"), baseUrl}})
                        .toJson(QJsonDocument::Compact));
    return path;
}

} // namespace quilvo::test
