// quilvo_demo_server: a local stand-in for the Quilvo service.
//   [QUILVO_DEMO_PASSWORD=…] quilvo_demo_server [--port N] [--video FILE] [--photo FILE]
// The demo account's password comes from the environment, so it never shows in a process list;
// without one it is the README's demo password.
// Prints its address on the first line of standard output, then serves until stopped.

#include "demo_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>

#include <QAbstractNativeEventFilter>

namespace {

// Stopped on Windows by a WM_CLOSE posted to its main thread (QProcess::terminate()), as by
// SIGTERM elsewhere.
class CloseMessageFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->hwnd != nullptr || msg->message != WM_CLOSE)
            return false;
        QCoreApplication::quit();
        return true;
    }
};

} // namespace
#endif

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
#ifdef Q_OS_WIN
    CloseMessageFilter closeMessages;
    app.installNativeEventFilter(&closeMessages);
#endif
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A local stand-in for the Quilvo service."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
                      QStringLiteral("N"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("video"), QStringLiteral("The MP4 served for finished jobs."),
                      QStringLiteral("file"),
                      QCoreApplication::applicationDirPath() + QStringLiteral("/demo-video.mp4")});
    parser.addOption({QStringLiteral("photo"), QStringLiteral("The picture served at /mau/anh.png."),
                      QStringLiteral("file"),
                      QCoreApplication::applicationDirPath() + QStringLiteral("/demo-photo.png")});
    parser.process(app);
    QString password = qEnvironmentVariable("QUILVO_DEMO_PASSWORD");
    if (password.isEmpty())
        password = QString::fromLatin1(quilvo::demo::defaultPassword);
    try {
        QFile videoFile(parser.value(QStringLiteral("video")));
        const QByteArray video = videoFile.open(QIODevice::ReadOnly) ? videoFile.readAll() : QByteArray();
        if (video.isEmpty())
            std::fprintf(stderr, "quilvo_demo_server: no video at %s; /v/… answers 404\n",
                         qPrintable(videoFile.fileName()));
        QFile photoFile(parser.value(QStringLiteral("photo")));
        const QByteArray photo = photoFile.open(QIODevice::ReadOnly) ? photoFile.readAll() : QByteArray();
        quilvo::demo::DemoService service(quint16(parser.value(QStringLiteral("port")).toUInt()), password,
                                          video, photo);
        std::printf("%s\n", qPrintable(service.baseUrl()));
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quilvo_demo_server: %s\n", error.what());
        return 1;
    }
}
