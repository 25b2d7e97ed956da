#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

namespace quilvo {

// The videos' poster pictures kept on disk between runs, as encoded bytes. A poster's file is
// named by a digest of the service's address and the job id, so no text from outside becomes a
// file name. The folder is kept under its limit by dropping the oldest posters. Safe to use from
// several threads at once.
class PosterCache {
public:
    static constexpr qint64 defaultLimit = 50 * 1024 * 1024;

    explicit PosterCache(QString folder, qint64 limitBytes = defaultLimit);

    QString folder() const { return m_folder; }
    QString pathFor(const QString& serviceUrl, const QString& jobId) const;
    // Empty when there is none (or it cannot be read).
    QByteArray read(const QString& serviceUrl, const QString& jobId) const;
    // False when it could not be written; a cache that cannot write only costs a fetch.
    bool write(const QString& serviceUrl, const QString& jobId, const QByteArray& bytes);

private:
    void trim();

    QString m_folder;
    qint64 m_limit;
    mutable QMutex m_mutex;
    qint64 m_total = -1; // bytes in the folder; unknown until first counted
};

} // namespace quilvo
