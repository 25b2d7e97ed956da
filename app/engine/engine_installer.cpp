#include "engine/engine_installer.h"

#include "core/failure_words.h"
#include "core/logging.h"
#include "core/user_facing_error.h"
#include "engine/file_downloader.h"
#include "engine/install_space.h"
#include "engine/seven_zip_locator.h"
#include "engine/tool_runner.h"
#include "engine/workflow_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace quilvo {

namespace {

const QString portableTopFolder = QStringLiteral("ComfyUI_windows_portable");

// A model file on the hub: owner/repository/resolve/main/<file>.
DownloadTarget modelFile(const EngineLocation& location, const BuildSettings& sites, const char* label,
                         qint64 expectedMb, const char* repositoryAndFile, const char* folder) {
    const QString file = QString::fromLatin1(repositoryAndFile).section(QLatin1Char('/'), -1);
    // No digest pinned: the hub declares each file's own.
    return DownloadTarget{.url = QUrl(sites.modelHub + QString::fromLatin1(repositoryAndFile)),
                          .path = location.comfyFolder() + QStringLiteral("/models/") +
                                  QString::fromLatin1(folder) + QLatin1Char('/') + file,
                          .label = QString::fromUtf8(label),
                          .expectedMb = expectedMb};
}

// Each entry of the archive's top folder moves one level up into the engine root, one rename at a
// time; the emptied top folder goes last.
void liftPortableEntries(const QString& engineRoot) {
    const QString top = engineRoot + QLatin1Char('/') + portableTopFolder;
    if (!QFileInfo(top).isDir())
        return;
    // In name order: the same order every run, whatever the file system lists.
    const QStringList entries = QDir(top).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& listed : entries) {
        // The entry's own name: whatever follows the last separator of its listed path.
        const QString name = listed.section(QLatin1Char('\\'), -1);
        std::error_code error;
        std::filesystem::rename(fsPath(top + QLatin1Char('/') + listed),
                                fsPath(engineRoot + QLatin1Char('/') + name), error);
        if (error)
            throwUserFacing(QStringLiteral("Không chuyển được %1 vào %2: %3")
                                .arg(name, engineRoot, fileFailureWords(error)));
    }
    if (!QDir().rmdir(top))
        qCWarning(lcEngine) << "the emptied archive folder stays:" << top;
}

// Written atomically before the first piece is put in place, removed once the last one is.
void markInstallUnderWay(const QString& mark) {
    QDir().mkpath(QFileInfo(mark).absolutePath());
    QSaveFile file(mark);
    if (!file.open(QIODevice::WriteOnly) || file.write("installing\n") < 0 || !file.commit())
        throwUserFacing(
            QStringLiteral("Không ghi được %1: %2").arg(mark, fileFailureWords(file.errorString())));
}

void clearInstallMark(const QString& mark) {
    if (QFileInfo::exists(mark) && !QFile::remove(mark))
        throwUserFacing(QStringLiteral("Không xoá được %1").arg(mark));
}

void createFolder(const QString& path) {
    std::error_code error;
    std::filesystem::create_directories(fsPath(path), error);
    if (error || !QFileInfo(path).isDir())
        throwUserFacing(
            QStringLiteral("Không tạo được thư mục %1: %2")
                .arg(path, error ? fileFailureWords(error) : QStringLiteral("đã có một tệp cùng tên")));
}

} // namespace

DownloadTarget comfyArchiveDownload(const EngineLocation& location, const BuildSettings& sites) {
    return DownloadTarget{
        .url = QUrl(sites.releaseSite +
                    QStringLiteral(
                        "/Comfy-Org/ComfyUI/releases/download/v0.39.0/ComfyUI_windows_portable_nvidia.7z")),
        .path = QDir(location.downloadFolder()).filePath(QStringLiteral("ComfyUI_portable.7z")),
        .label = QStringLiteral("ComfyUI portable"),
        .expectedMb = 2048,
        .pinnedSha256 = sites.comfyArchiveSha256};
}

QList<DownloadTarget> engineModelDownloads(const EngineLocation& location, const BuildSettings& sites) {
    return {
        modelFile(location, sites, "Wan2.2 Animate 14B FP8", 18400,
                  "/Morsa/WanVideo_comfy_fp8_scaled/resolve/main/Wan22Animate/"
                  "Wan2_2-Animate-14B_fp8_e4m3fn_scaled_MO.safetensors",
                  "diffusion_models"),
        modelFile(location, sites, "Text encoder umt5 FP8", 6740,
                  "/Comfy-Org/Wan_2.2_ComfyUI_Repackaged/resolve/main/split_files/text_encoders/"
                  "umt5_xxl_fp8_e4m3fn_scaled.safetensors",
                  "text_encoders"),
        modelFile(
            location, sites, "Wan 2.1 VAE", 250,
            "/Comfy-Org/Wan_2.1_ComfyUI_repackaged/resolve/main/split_files/vae/wan_2.1_vae.safetensors",
            "vae"),
        modelFile(location, sites, "CLIP Vision H", 1260,
                  "/Comfy-Org/Wan_2.1_ComfyUI_repackaged/resolve/main/split_files/clip_vision/"
                  "clip_vision_h.safetensors",
                  "clip_vision"),
        modelFile(location, sites, "LoRA lightx2v (tăng tốc)", 740,
                  "/Morsa/WanVideo_comfy/resolve/main/Lightx2v/"
                  "lightx2v_I2V_14B_480p_cfg_step_distill_rank64_bf16.safetensors",
                  "loras"),
    };
}

EngineInstaller::EngineInstaller(EngineLocation& location, BuildSettings sites, Millis downloadHeaderLimit,
                                 Millis downloadStallLimit)
    : m_location(location)
    , m_sites(std::move(sites))
    , m_downloadHeaderLimit(downloadHeaderLimit)
    , m_downloadStallLimit(downloadStallLimit) {}

QCoro::Task<> EngineInstaller::install(ProgressCallback progress, TransferCallback transfer) {
    const auto report = [&progress](const QString& title, std::optional<double> fraction,
                                    const QString& message) {
        reportProgress(progress, title, fraction, message);
    };
    RangeRules ranges;
    ranges.connections = std::max(1, m_sites.downloadConnections);
    const FileDownloader downloader(m_downloadHeaderLimit, m_downloadStallLimit, ranges);
    const QString engineRoot = m_location.engineRoot();
    const QString comfyFolder = m_location.comfyFolder();

    report(QStringLiteral("Chuẩn bị"), std::nullopt, QStringLiteral("Kiểm tra 7-Zip…"));
    // Before anything is downloaded: a run that cannot fit should not fill the disk first.
    requireFreeSpace(plannedInstallSizes(m_location, m_sites), m_location);
    // Until the last piece is in place the engine does not count as installed, even when this run
    // is killed after its main model file.
    markInstallUnderWay(m_location.installMarkPath());
    const QString sevenZip = co_await locateSevenZip(m_location, m_sites, downloader, progress);

    const DownloadTarget archive = comfyArchiveDownload(m_location, m_sites);
    // Set once the archive is unpacked whole, until every entry of it is moved into place: a run
    // that stopped between the two moves the rest (ComfyUI may be in place, the runtime not yet).
    const QString liftMark = engineRoot + QStringLiteral("/.quilvo-unpacked");
    if (QFileInfo::exists(liftMark)) {
        report(QStringLiteral("Giải nén"), std::nullopt,
               QStringLiteral("Đang chuyển nốt các tệp đã giải nén…"));
        liftPortableEntries(engineRoot);
        clearInstallMark(liftMark);
    }
    if (QFileInfo(comfyFolder).isDir()) {
        report(QStringLiteral("ComfyUI"), 1.0, QStringLiteral("ComfyUI đã có — bỏ qua"));
    } else {
        // Named before the wait: GCC 12 cannot build a braced list inside a co_await.
        DownloadReports archiveReports{.progress = progress};
        co_await downloader.download(archive, std::move(archiveReports));
        report(QStringLiteral("Giải nén"), std::nullopt, QStringLiteral("Đang giải nén ComfyUI (~2 GB)…"));
        // Named before the wait: GCC 12 cannot build a braced list inside a co_await.
        // -sccUTF-8: its messages in UTF-8 whatever the console's code page (a Vietnamese path in
        // an error stays readable).
        const QStringList arguments{QStringLiteral("x"), QDir::toNativeSeparators(archive.path),
                                    QStringLiteral("-o") + QDir::toNativeSeparators(engineRoot),
                                    QStringLiteral("-y"), QStringLiteral("-sccUTF-8")};
        const ToolResult extraction = co_await ToolRunner::run(sevenZip, arguments);
        if (extraction.exitCode != 0)
            throw InstallError(QStringLiteral("Giải nén ComfyUI lỗi: ") + extraction.stderrText);
        markInstallUnderWay(liftMark);
        liftPortableEntries(engineRoot);
        clearInstallMark(liftMark);
        report(QStringLiteral("Giải nén"), 1.0, QStringLiteral("ComfyUI xong"));
    }
    // Also an archive left by an earlier run; a file that will not go away harms nothing.
    QFile::remove(archive.path);

    for (const char* folder : {"models/diffusion_models", "models/text_encoders", "models/vae",
                               "models/clip_vision", "models/loras", "user/default/workflows"})
        createFolder(comfyFolder + QLatin1Char('/') + QString::fromLatin1(folder));

    const QList<DownloadTarget> models = engineModelDownloads(m_location, m_sites);
    for (const DownloadTarget& model : models) {
        DownloadReports modelReports{progress, transfer};
        co_await downloader.download(model, std::move(modelReports));
    }

    if (writeWorkflowFileIfAbsent(comfyFolder))
        report(QStringLiteral("Workflow"), 1.0, QStringLiteral("Workflow cài xong"));
    clearInstallMark(m_location.installMarkPath());
    m_location.clearEngineInstalledCache();
    report(QStringLiteral("Xong"), 1.0, QStringLiteral("Engine local đã sẵn sàng!"));
}

} // namespace quilvo
