#include "engine/seven_zip_locator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quilvo {

namespace {

// Lower-case hex SHA-256 of the file, empty when it cannot be read.
QByteArray fileSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

} // namespace

QString downloadedExtractorPath(const EngineLocation& location) {
    return QDir(location.downloadFolder()).filePath(QStringLiteral("quilvo_7zr.exe"));
}

QCoro::Task<QString> locateSevenZip(const EngineLocation& location, const BuildSettings& sites,
                                    const FileDownloader& downloader, ProgressCallback progress) {
    const QString installed = location.installedSevenZip();
    if (QFileInfo(installed).isFile())
        co_return installed;

    const QString target = downloadedExtractorPath(location);
    // Named before the wait: GCC 12 cannot build a braced list inside a co_await.
    DownloadTarget extractor{.url = QUrl(sites.releaseSite + sites.extractorPath),
                             .path = target,
                             .label = QStringLiteral("7-Zip (nhẹ)"),
                             .expectedMb = 1};
    DownloadReports reports{.progress = std::move(progress)};
    co_await downloader.download(std::move(extractor), std::move(reports));
    // Whatever lies in the temporary folder runs only if it is exactly the extractor we trust.
    const QByteArray pinned = sites.extractorSha256.trimmed().toLower();
    if (pinned.isEmpty() || fileSha256(target) != pinned) {
        QFile::remove(target);
        throw InstallError(
            QStringLiteral("7-Zip tải về không phải bản 7-Zip mong đợi (mã SHA-256 không khớp) "
                           "nên đã bị xoá — không thể cài tiếp."));
    }
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
    co_return target;
}

} // namespace quilvo
