#include "service/settings_store.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

namespace quilvo {

namespace {

// Runs on a worker thread: the UI thread never waits on the disk.
SettingsStore::LoadResult readSettingsFile(const QString& path) {
    SettingsStore::LoadResult result;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    if (bytes.trimmed().isEmpty())
        return result;
    auto value = parseJson(bytes);
    if (!value) {
        result.unreadableJson = true;
        return result;
    }
    // Valid JSON of another kind (an array, a number) reads as no settings at all.
    if (value->is_object())
        result.object = std::move(*value);
    return result;
}

void warnSaveError(const QString& error) {
    qWarning().noquote() << QStringLiteral("Error saving preferences to disk: ") + error;
}

} // namespace

SettingsStore::SettingsStore(QString filePath, QString defaultBaseUrl)
    : m_filePath(std::move(filePath))
    , m_defaultBaseUrl(std::move(defaultBaseUrl)) {}

QString SettingsStore::defaultFilePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + QLatin1String(fileName);
}

QCoro::Task<> SettingsStore::ensureLoaded() {
    if (m_table)
        co_return;
    if (!m_load) {
        ++m_loadsStarted;
        m_load = QtConcurrent::run(readSettingsFile, m_filePath);
    }
    const int loadNumber = m_loadsStarted;
    QFuture<LoadResult> load = *m_load;
    LoadResult result = co_await load;
    if (m_table)
        co_return; // another caller of the same load installed it first
    if (!result.error.isEmpty()) {
        // Forget the failed load so that the next call reads the file again.
        if (loadNumber == m_loadsStarted)
            m_load.reset();
        throw std::runtime_error(
            QStringLiteral("Không đọc được tệp cài đặt %1: %2").arg(m_filePath, result.error).toStdString());
    }
    if (result.unreadableJson) {
        m_moveAsideBeforeWrite = true;
        qWarning().noquote() << QStringLiteral("Preferences file %1 is not valid JSON; starting with empty "
                                               "settings, the file will be kept as %1.bad")
                                    .arg(m_filePath);
    }
    m_table = std::move(result.object);
    m_load.reset();
}

QCoro::Task<std::optional<Json>> SettingsStore::readValue(const char* key) {
    co_await ensureLoaded();
    auto it = m_table->find(std::string(prefix) + key);
    if (it == m_table->end())
        co_return std::nullopt;
    // A copy of exactly the result type: QCoro 0.8 moves from an lvalue of any other type.
    co_return std::optional<Json>(*it);
}

QCoro::Task<> SettingsStore::setValue(const char* key, Json value) {
    co_await ensureLoaded();
    (*m_table)[std::string(prefix) + key] = std::move(value);
    writeFile();
}

QCoro::Task<> SettingsStore::removeValue(const char* key) {
    co_await ensureLoaded();
    m_table->erase(std::string(prefix) + key);
    writeFile();
}

bool SettingsStore::writeFile() {
    if (m_filePath.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Unable to determine where to write preferences.");
        return false;
    }
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        warnSaveError(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
        return false;
    }
    if (m_moveAsideBeforeWrite) {
        // Keep the unreadable file for the user instead of overwriting it.
        const QString aside = m_filePath + QStringLiteral(".bad");
        QFile::remove(aside);
        if (QFileInfo::exists(m_filePath) && !QFile::rename(m_filePath, aside)) {
            warnSaveError(QStringLiteral("cannot move the unreadable file aside to %1").arg(aside));
            return false;
        }
        m_moveAsideBeforeWrite = false;
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        warnSaveError(file.errorString());
        return false;
    }
    // The file holds the session cookie: readable by its owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string text = m_table->dump();
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        warnSaveError(file.errorString());
        return false;
    }
    return true;
}

QCoro::Task<QString> SettingsStore::readBaseUrl() {
    const auto value = co_await readValue("quilvo_base_url");
    if (value && value->is_string()) {
        const QString url = toQString(value->get<std::string>()).trimmed();
        if (!url.isEmpty())
            co_return url;
    }
    co_return m_defaultBaseUrl;
}

QCoro::Task<std::optional<QString>> SettingsStore::readCookie() {
    const auto value = co_await readValue("quilvo_cookie_value");
    if (value && value->is_string()) {
        const QString cookie = toQString(value->get<std::string>()).trimmed();
        if (!cookie.isEmpty())
            co_return cookie;
    }
    co_return std::nullopt;
}

QCoro::Task<> SettingsStore::saveCookie(QString value) {
    co_await setValue("quilvo_cookie_value", toStd(value));
}

QCoro::Task<> SettingsStore::clearCookie() {
    co_await removeValue("quilvo_cookie_value");
}

QCoro::Task<std::optional<bool>> SettingsStore::readEngineSkip() {
    const auto value = co_await readValue("quilvo_engine_skip");
    if (value && value->is_boolean())
        co_return value->get<bool>();
    co_return std::nullopt;
}

QCoro::Task<> SettingsStore::setEngineSkip() {
    co_await setValue("quilvo_engine_skip", true);
}

} // namespace quilvo
