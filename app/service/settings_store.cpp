/*
 * Holds the settings as one JSON table in memory, read from disk once on a worker thread and
 * written back whole after each change. Reads and changes first wait for ensureLoaded, which
 * installs the table; the methods for the address, cookie and engine flag are built on readValue,
 * setValue and removeValue. A failed save is logged and does not reach the caller, and the changed
 * table stays in force.
 */
#include "service/settings_store.h"

#include "core/json.h"
#include "core/logging.h"
#include "core/user_facing_error.h"
#include "service/api_client.h"
#include "service/settings_file.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

namespace quilvo {

namespace {

void warnSaveError(const QString& error) {
    qCWarning(lcService).noquote() << QStringLiteral("Error saving preferences to disk: ") + error;
}

// Thrown into a wait that ended after its store was destroyed.
UserFacingError storeClosed() {
    return UserFacingError(QStringLiteral("Bộ cài đặt đã đóng"));
}

} // namespace

SettingsStore::SettingsStore(QString filePath, QString defaultBaseUrl)
    : m_filePath(std::move(filePath))
    , m_defaultBaseUrl(std::move(defaultBaseUrl)) {}

SettingsStore::~SettingsStore() = default;

// An empty path, when the platform names no folder, reads as no settings and makes writeFile
// refuse to save.
QString SettingsStore::defaultFilePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + QLatin1String(fileName);
}

// Callers that arrive while a load is running share its future, so the file is read once for all
// of them.
QCoro::Task<> SettingsStore::ensureLoaded() {
    if (m_table)
        co_return;
    if (!m_load) {
        ++m_loadsStarted;
        m_load = QtConcurrent::run(readSettingsFile, m_filePath, maxFileBytes);
    }
    // The store may be destroyed during the wait. After it, no member may be touched until this
    // pointer shows that the store still exists.
    const std::weak_ptr<const bool> alive = m_alive;
    // Tells a failed load from a newer one. If two callers wait on load 1 and it fails, the first
    // clears it; should load 2 start before the second resumes, 1 no longer matches and load 2 is
    // left alone.
    const int loadNumber = m_loadsStarted;
    // A copy of its own, because another caller may reset m_load during the wait.
    QFuture<std::shared_ptr<SettingsFileContent>> load = *m_load;
    std::shared_ptr<SettingsFileContent> result;
    try {
        result = co_await load;
    } catch (...) {
        if (alive.expired())
            throw storeClosed();
        // Forget the failed load so that the next call reads the file again.
        if (loadNumber == m_loadsStarted)
            m_load.reset();
        throw;
    }
    if (alive.expired())
        throw storeClosed();
    if (m_table)
        co_return; // another caller of the same load installed it first
    m_moveAsideBeforeWrite = result->unreadable;
    // Moved, never copied: a copy of a large or deep table costs memory and stack.
    m_table = std::make_unique<Json>(std::move(result->object));
    m_load.reset();
}

// The key must stay valid until the load is done, as it is used after the wait; the callers here
// pass literals. An absent key gives nullopt, whereas a stored JSON null gives a value.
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

// Needs a loaded table. It runs on the calling thread without suspending, so no other change can
// come between building the text and committing it.
bool SettingsStore::writeFile() {
    if (m_filePath.isEmpty()) {
        qCWarning(lcService).noquote() << QStringLiteral("Unable to determine where to write preferences.");
        return false;
    }
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        warnSaveError(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
        return false;
    }
    if (m_moveAsideBeforeWrite) {
        // A file we could not read may still hold the user's settings: keep it.
        if (info.isFile() && moveAside(m_filePath).isEmpty()) {
            warnSaveError(QStringLiteral("cannot move the unreadable file %1 aside").arg(m_filePath));
            return false;
        }
        // Cleared only once the old file is out of the way; after a failed move the next save
        // tries again.
        m_moveAsideBeforeWrite = false;
    }
    // The new content replaces the old file only at commit, so a failure before that leaves the
    // earlier settings whole.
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

// A missing, blank or non-text value gives the default address.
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
    if (!value || !value->is_string())
        co_return std::nullopt;
    const QString cookie = toQString(value->get<std::string>()).trimmed();
    if (cookie.isEmpty())
        co_return std::nullopt;
    if (!ApiClient::isSendableCookie(cookie)) {
        // Reading the cookie again does not repeat the warning for this store.
        if (!m_reportedUnsendableCookie) {
            m_reportedUnsendableCookie = true;
            // Never the value itself: it is a secret.
            qCWarning(lcService) << "The stored session cookie holds control characters; it is ignored";
        }
        co_return std::nullopt;
    }
    co_return cookie;
}

// Stored as given: trimming and the check for sendable characters happen in readCookie.
QCoro::Task<> SettingsStore::saveCookie(QString value) {
    co_await setValue("quilvo_cookie_value", toStd(value));
}

QCoro::Task<> SettingsStore::clearCookie() {
    co_await removeValue("quilvo_cookie_value");
}

// Nullopt means no usable choice is stored, which differs from a stored false.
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
