#include "qt_facilities/qt_video_player_factory.h"

#include "core/user_facing_error.h"
#include "host_logging.h"
#include "video_player/video_player_plugin.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent>

namespace quilvo {

namespace {

// The user's words for a plug-in that cannot be loaded; the loader's own (English, with the
// library's path) go to the diagnostic output.
QString pluginFailureText(const QLibrary& library) {
    qCWarning(lcHost).noquote() << "video player plug-in:" << library.errorString();
    return QStringLiteral("không tải được trình phát video");
}

// Stands in for a player when the plug-in is missing or broken: says why when initialised.
class UnavailableVideoPlayer : public VideoPlayer {
public:
    explicit UnavailableVideoPlayer(QString reason)
        : m_reason(std::move(reason)) {}
    ~UnavailableVideoPlayer() override {
        if (m_picture && !m_picture->parent())
            delete m_picture;
    }

    QCoro::Task<> initialise() override {
        throw UserFacingError(m_reason);
        co_return;
    }
    void play() override {}
    void pause() override {}
    bool isPlaying() const override { return false; }
    void setEndedHandler(std::function<void()>) override {}
    // An empty view, so that a page may place it like any other.
    QWidget* pictureView() override {
        if (!m_picture)
            m_picture = new QWidget;
        return m_picture;
    }

private:
    QString m_reason;
    QPointer<QWidget> m_picture;
};

} // namespace

QtVideoPlayerFactory::QtVideoPlayerFactory(const QString& pluginPath)
    : m_library(pluginPath) {}

QtVideoPlayerFactory::~QtVideoPlayerFactory() = default;

void QtVideoPlayerFactory::prepare() {
    if (m_prepared.isStarted())
        return;
    const auto start =
        reinterpret_cast<PrepareVideoBackendFunction>(m_library.resolve(prepareVideoBackendSymbol));
    m_prepared = start ? QtConcurrent::run(start) : QtFuture::makeReadyFuture();
}

std::unique_ptr<VideoPlayer> QtVideoPlayerFactory::create(const QUrl& address,
                                                          const RequestHeaders& headers) {
    // The first call loads the library; later ones find it loaded.
    const auto make = reinterpret_cast<CreateVideoPlayerFunction>(m_library.resolve(createVideoPlayerSymbol));
    if (!make)
        return std::make_unique<UnavailableVideoPlayer>(pluginFailureText(m_library));
    return std::unique_ptr<VideoPlayer>(make(address, headers));
}

QCoro::Task<> QtVideoPlayerFactory::prepared() {
    prepare();
    if (!m_prepared.isFinished()) {
        QFuture<void> started = m_prepared;
        co_await started;
    }
}

QCoro::Task<QImage> QtVideoPlayerFactory::firstFrame(QByteArray start) {
    // The poster maker's player starts the media framework: not on this thread.
    QCoro::Task<> ready = prepared();
    co_await std::move(ready);
    if (!m_frames) {
        const auto make =
            reinterpret_cast<CreateVideoFramesFunction>(m_library.resolve(createVideoFramesSymbol));
        if (!make)
            throw UserFacingError(pluginFailureText(m_library));
        m_frames.reset(make());
    }
    // Named before the wait: GCC 12 mishandles a temporary inside a co_await.
    QCoro::Task<QImage> frame = m_frames->firstFrame(std::move(start));
    QImage image = co_await std::move(frame);
    co_return image;
}

} // namespace quilvo
