/*
 * Stores each poster as one file and keeps a running byte total, so that a write need not list the
 * folder each time. The total is unknown until the first successful write, which makes trim count
 * the files; later writes adjust it and call trim only above the limit. One mutex covers reads,
 * writes and the total.
 */
#include "service/poster_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>
#include <algorithm>

namespace quilvo {

namespace {

const QString suffix = QStringLiteral(".jpg");

QFileInfoList posterFiles(const QString& folder) {
    return QDir(folder).entryInfoList({QStringLiteral("*") + suffix}, QDir::Files);
}

} // namespace

PosterCache::PosterCache(QString folder, qint64 limitBytes)
    : m_folder(std::move(folder))
    , m_limit(limitBytes) {}

// The newline keeps the two parts apart: without it "ab" with "c" and "a" with "bc" would share
// one digest.
QString PosterCache::pathFor(const QString& serviceUrl, const QString& jobId) const {
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(serviceUrl.toUtf8());
    digest.addData(QByteArrayView("\n", 1));
    digest.addData(jobId.toUtf8());
    return m_folder + QLatin1Char('/') + QString::fromLatin1(digest.result().toHex()) + suffix;
}

QByteArray PosterCache::read(const QString& serviceUrl, const QString& jobId) const {
    QMutexLocker lock(&m_mutex);
    QFile file(pathFor(serviceUrl, jobId));
    if (!file.open(QIODevice::ReadOnly) || file.size() > m_limit)
        return {};
    return file.readAll();
}

bool PosterCache::write(const QString& serviceUrl, const QString& jobId, const QByteArray& bytes) {
    QMutexLocker lock(&m_mutex);
    if (!QDir().mkpath(m_folder))
        return false;
    const QString path = pathFor(serviceUrl, jobId);
    // Must be taken before commit replaces the file; it is 0 for a new poster. Replacing 300 bytes
    // by 500 raises a total of 1000 to 1200.
    const qint64 before = QFileInfo(path).size();
    // The old poster stays in place until commit succeeds, so a failed write does not damage it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    if (m_total >= 0)
        m_total += bytes.size() - before;
    if (m_total < 0 || m_total > m_limit)
        trim();
    return true;
}

// The caller must hold m_mutex. Age is the time of last writing; reading a poster does not make it
// newer.
void PosterCache::trim() {
    QFileInfoList files = posterFiles(m_folder);
    qint64 total = 0;
    for (const QFileInfo& file : files)
        total += file.size();
    if (total > m_limit) {
        std::sort(files.begin(), files.end(),
                  [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
        for (const QFileInfo& file : files) {
            if (total <= m_limit)
                break;
            // A file that cannot be removed stays in the total, so a later write tries again if
            // the folder is still above its limit.
            if (QFile::remove(file.absoluteFilePath()))
                total -= file.size();
        }
    }
    m_total = total;
}

} // namespace quilvo
