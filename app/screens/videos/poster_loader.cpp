#include "screens/videos/poster_loader.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "core/mp4_layout.h"
#include "platform/video_frames.h"
#include "service/api_client.h"
#include "service/poster_cache.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QtConcurrent>
#include <cstdlib>

namespace quilvo {

namespace {

// Posters kept in memory, those on screen among them: a dozen screens of rows, each poster a few
// tens of kilobytes. The rest come back from the disk cache when scrolled to again.
constexpr int keptInMemory = 120;

QImage readCached(const std::shared_ptr<PosterCache>& cache, const QString& baseUrl, const QString& jobId) {
    if (!cache)
        return {};
    const QByteArray bytes = cache->read(baseUrl, jobId);
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}

// A picture of one colour all over (a black frame from a decoder that was not ready, a fade-in)
// says nothing of the video: the row keeps its status icon rather than keep that for good.
bool oneColour(const QImage& picture) {
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull())
        return true;
    constexpr int tolerance = 6; // compression noise on a flat colour
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (std::abs(qRed(line[x]) - qRed(first)) > tolerance ||
                std::abs(qGreen(line[x]) - qGreen(first)) > tolerance ||
                std::abs(qBlue(line[x]) - qBlue(first)) > tolerance)
                return false;
    }
    return true;
}

// Fills the poster's box from the middle of the frame, keeps it in the cache, and gives it; null
// for a frame of one colour. The cache is shared with the job: it outlives the window if need be.
QImage fitAndKeep(const QImage& frame, QSize box, const std::shared_ptr<PosterCache>& cache,
                  const QString& baseUrl, const QString& jobId) {
    const QImage filled = frame.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage poster = filled.copy((filled.width() - box.width()) / 2, (filled.height() - box.height()) / 2,
                                box.width(), box.height());
    if (poster.isNull() || oneColour(poster))
        return {};
    if (cache) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(85);
        if (writer.write(poster))
            cache->write(baseUrl, jobId, buffer.data());
    }
    return poster;
}

} // namespace

PosterLoader::PosterLoader(VideoFrames* frames, ApiClient client, QObject* parent)
    : QObject(parent)
    , m_frames(frames)
    , m_client(std::move(client)) {}

void PosterLoader::want(const QStringList& jobIds) {
    m_wanted = jobIds;
    keepBounded();
    pump();
}

bool PosterLoader::takes(const QString& jobId) const {
    return !jobId.isEmpty() && !m_ready.contains(jobId) && !m_running.contains(jobId);
}

void PosterLoader::offerVideoStart(const QString& jobId, QByteArray start) {
    if (!takes(jobId) || !m_frames)
        return;
    m_failed.remove(jobId);
    m_running.insert(jobId);
    runDetached(make(jobId, std::move(start), {}), lcScreens());
}

void PosterLoader::offerPicture(const QString& jobId, const QImage& picture) {
    if (!takes(jobId) || picture.isNull())
        return;
    m_failed.remove(jobId);
    m_running.insert(jobId);
    runDetached(make(jobId, std::nullopt, picture), lcScreens());
}

void PosterLoader::pump() {
    // Without a decoder (a host that has none) nothing is started, not even a look at the cache.
    if (!m_frames)
        return;
    for (const QString& id : std::as_const(m_wanted)) {
        if (m_running.size() >= atOnce)
            break;
        if (!takes(id) || m_failed.contains(id))
            continue;
        m_running.insert(id);
        runDetached(make(id, std::nullopt, {}), lcScreens());
    }
}

QCoro::Task<> PosterLoader::make(QString jobId, std::optional<QByteArray> start, QImage picture) {
    QPointer<PosterLoader> self = this;
    const std::shared_ptr<PosterCache> cache = m_cache;
    VideoFrames* frames = m_frames;
    const ApiClient client = m_client;
    const QString baseUrl = client.baseUrl();
    const QSize box = size * m_ratio;
    QImage poster;
    try {
        if (!picture.isNull()) {
            QFuture<QImage> fitting = QtConcurrent::run(fitAndKeep, picture, box, cache, baseUrl, jobId);
            poster = co_await fitting;
        } else if (!start) {
            QFuture<QImage> reading = QtConcurrent::run(readCached, cache, baseUrl, jobId);
            poster = co_await reading;
        }
        if (poster.isNull() && picture.isNull() && frames && self) {
            if (!start) {
                QByteArray fetched = co_await client.fetchVideoStart(jobId, videoStartBytes);
                start = std::move(fetched);
            }
            // A video whose index comes last has no frame in its first bytes: no poster, no decoder.
            if (mp4Start(*start) == Mp4Start::indexFirst) {
                QImage frame = co_await frames->firstFrame(std::move(*start));
                QFuture<QImage> fitting = QtConcurrent::run(fitAndKeep, frame, box, cache, baseUrl, jobId);
                poster = co_await fitting;
                if (self && !poster.isNull())
                    ++m_made;
            }
        }
    } catch (const std::exception& failure) {
        qCDebug(lcScreens) << "no poster:" << failure.what();
    }
    if (!self)
        co_return;
    m_running.remove(jobId);
    if (poster.isNull()) {
        m_failed.insert(jobId);
    } else {
        poster.setDevicePixelRatio(m_ratio);
        m_ready.insert(jobId, QPixmap::fromImage(poster));
        emit posterReady(jobId);
    }
    pump();
}

void PosterLoader::keepBounded() {
    if (m_ready.size() <= keptInMemory)
        return;
    const QSet<QString> shown(m_wanted.begin(), m_wanted.end());
    for (auto it = m_ready.begin(); it != m_ready.end() && m_ready.size() > keptInMemory / 2;) {
        if (shown.contains(it.key()))
            ++it;
        else
            it = m_ready.erase(it);
    }
}

} // namespace quilvo
