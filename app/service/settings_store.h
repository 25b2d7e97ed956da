#pragma once

#include "core/json_fwd.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

namespace quilvo {

struct SettingsFileContent;

// The program's few persistent settings, kept as one JSON object in a file in the per-user
// application data folder. The file is read once per process into memory; every change
// rewrites the whole object. Members we do not use are written back unchanged.
//
// A file that cannot serve (not JSON, too deep, too large) is moved aside when it is read and
// the program starts with empty settings; one that cannot be read at all stays where it is and
// reads as empty. Either way the start-up goes on.
class SettingsStore {
public:
    static constexpr const char* fileName = "quilvo_preferences.json";
    static constexpr const char* prefix = "quilvo.";
    // A settings file larger than this is not ours: it is treated like a broken one.
    static constexpr qint64 maxFileBytes = 1024 * 1024;

    // `filePath` empty means the application data folder could not be determined.
    SettingsStore(QString filePath, QString defaultBaseUrl);
    ~SettingsStore();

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

private:
    QCoro::Task<> ensureLoaded();
    QCoro::Task<std::optional<Json>> readValue(const char* key);
    QCoro::Task<> setValue(const char* key, Json value);
    QCoro::Task<> removeValue(const char* key);
    bool writeFile();

    QString m_filePath;
    QString m_defaultBaseUrl;
    std::unique_ptr<Json> m_table; // full member names, prefix included
    std::optional<QFuture<std::shared_ptr<SettingsFileContent>>> m_load;
    bool m_moveAsideBeforeWrite = false;
    bool m_reportedUnsendableCookie = false;
    int m_loadsStarted = 0;
    // Expires with the store: a wait that ends after it is gone must not touch it.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace quilvo
