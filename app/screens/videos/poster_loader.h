#pragma once

#include "service/api_client.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <memory>
#include <optional>

namespace quilvo {

class PosterCache;
class VideoFrames;

// Makes the poster pictures of finished jobs for the rows on screen: from the disk cache when it
// has one, else from the first bytes of the video (a byte range from the service, with the
// session), decoded and scaled away from the UI thread and then kept in the cache. At most
// `atOnce` are made at a time, only for the jobs last asked for; one that cannot be made is not
// tried again while the list lives.
class PosterLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 videoStartBytes = 4 * 1024 * 1024;
    static constexpr int atOnce = 2;
    // The poster's place in a row, in device-independent pixels.
    static constexpr QSize size{80, 56};

    // `client`: the session's, for the videos' first bytes.
    PosterLoader(VideoFrames* frames, ApiClient client, QObject* parent = nullptr);

    // Where posters are kept between runs; none: each run makes them again.
    void setCache(std::shared_ptr<PosterCache> cache) { m_cache = std::move(cache); }
    void setPixelRatio(qreal ratio) { m_ratio = ratio; }
    // The finished jobs whose rows are on screen, in screen order.
    void want(const QStringList& jobIds);
    // A video's first bytes already at hand (played or saved in full): its poster without a fetch.
    void offerVideoStart(const QString& jobId, QByteArray start);
    // A picture of the video already at hand (the first one a played video showed).
    void offerPicture(const QString& jobId, const QImage& picture);

    // Whether posters can be made here at all (a host without a video decoder makes none).
    bool canMake() const { return m_frames != nullptr; }
    // Null until made.
    QPixmap poster(const QString& jobId) const { return m_ready.value(jobId); }
    int running() const { return int(m_running.size()); }
    int made() const { return m_made; }

signals:
    void posterReady(const QString& jobId);

private:
    void pump();
    // From the cache or a fetch; from `start` when given; from `picture` when not null.
    QCoro::Task<> make(QString jobId, std::optional<QByteArray> start, QImage picture);
    bool takes(const QString& jobId) const;
    void keepBounded();

    VideoFrames* m_frames;
    std::shared_ptr<PosterCache> m_cache;
    const ApiClient m_client;
    qreal m_ratio = 1.0;
    QStringList m_wanted;
    QSet<QString> m_running;
    QSet<QString> m_failed;
    QHash<QString, QPixmap> m_ready;
    int m_made = 0; // posters made from a video rather than read from the cache
};

} // namespace quilvo
