#pragma once

#include "service/json.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QString>
#include <optional>

namespace quilvo {

// The program's few persistent settings, kept as one JSON object in a file in the per-user
// application data folder. The file is read once per process into memory; every change
// rewrites the whole object. Members we do not use are written back unchanged.
class SettingsStore {
public:
    static constexpr const char* fileName = "quilvo_preferences.json";
    static constexpr const char* prefix = "quilvo.";

    // `filePath` empty means the application data folder could not be determined.
    SettingsStore(QString filePath, QString defaultBaseUrl);

    // <AppDataLocation>/quilvo_preferences.json, or empty when Qt cannot name that folder.
    static QString defaultFilePath();

    QCoro::Task<QString> readBaseUrl();
    QCoro::Task<std::optional<QString>> readCookie();
    QCoro::Task<> saveCookie(QString value);
    QCoro::Task<> clearCookie();
    QCoro::Task<std::optional<bool>> readEngineSkip();
    QCoro::Task<> setEngineSkip();

    QString filePath() const { return m_filePath; }
    // How many times the file has been read; the one-time load makes this 1 after a good start.
    int loadsStarted() const { return m_loadsStarted; }

    struct LoadResult {
        Json object = Json::object();
        bool unreadableJson = false; // the text was not JSON: move it aside before writing
        QString error;               // set when the file could not be read at all
    };

private:
    QCoro::Task<> ensureLoaded();
    QCoro::Task<std::optional<Json>> readValue(const char* key);
    QCoro::Task<> setValue(const char* key, Json value);
    QCoro::Task<> removeValue(const char* key);
    bool writeFile();

    QString m_filePath;
    QString m_defaultBaseUrl;
    std::optional<Json> m_table; // full member names, prefix included
    std::optional<QFuture<LoadResult>> m_load;
    bool m_moveAsideBeforeWrite = false;
    int m_loadsStarted = 0;
};

} // namespace quilvo
