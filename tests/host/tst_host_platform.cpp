// The host's Qt implementations of the platform facilities and its first-frame showing.

#include "async.h"
#include "core/user_facing_error.h"
#include "fake_service.h"
#include "first_frame.h"
#include "heartbeat.h"
#include "qt_facilities/qt_save_file_dialog.h"
#include "qt_facilities/qt_url_launcher.h"
#include "qt_facilities/qt_video_player_factory.h"
#include "test_context.h"
#include "test_main.h"
#include "ui/qt_catalogue.h"
#include "video_player/qt_video_frames.h"
#include "video_player/qt_video_player.h"
#include "video_player/video_picture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTreeView>
#include <QVideoFrame>
#include <QVideoSink>

using namespace quilvo;
using quilvo::test::FakeResponse;
using quilvo::test::FakeService;
using quilvo::test::settle;

namespace {

Q_LOGGING_CATEGORY(lcTest, "quilvo.test", QtInfoMsg)

// Counts its own paints.
class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Returns the first visible QFileDialog among the application's top-level widgets, or null while
// there is none, so tests poll it with QTRY_VERIFY until the dialog has come up. The visibility
// check passes over a dialog that an earlier step has closed but that may still exist.
QFileDialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Gives an empty string when the outcome yields no std::runtime_error, so a comparison with an
// expected text fails instead of dereferencing nothing.
QString failureText(const quilvo::test::Outcome<void>& outcome) {
    const auto error = outcome.errorAs<std::runtime_error>();
    return error ? QString::fromStdString(error->what()) : QString();
}

} // namespace

class TestHostPlatform : public QObject {
    Q_OBJECT

private slots:
    void windowIsSeenOnlyOnceItsFirstFrameIsPainted() {
        QWidget window;
        window.resize(400, 300);
        auto* content = new PaintCounter(&window);
        content->setGeometry(0, 0, 400, 300);
        int paintsWhenRevealed = -1;
        bool concealedWhenRevealed = true;
        showAfterFirstFrame(window, [&] {
            paintsWhenRevealed = content->paints;
            concealedWhenRevealed = isConcealed(window);
        });
        QVERIFY(window.isVisible());
        QVERIFY(isConcealed(window)); // shown, but not to be seen yet
        QCOMPARE(content->paints, 0);

        QTRY_VERIFY(paintsWhenRevealed >= 0);
        QCOMPARE(paintsWhenRevealed, 1); // painted once, on screen, before anyone sees it
        QVERIFY(!concealedWhenRevealed);
    }

    // Takes one dialog object through an accepted and then a cancelled question. Both are
    // successful outcomes; only the optional inside tells them apart.
    void saveDialogGivesTheChosenPathOrNothing() {
        QTemporaryDir dir;
        QWidget window;
        window.show();
        QtSaveFileDialog dialogs(&window);

        // Chosen.
        auto chosen = dialogs.askSavePath(QStringLiteral("quilvo-video.mp4"));
        QFileDialog* dialog = nullptr;
        // The assignment sits inside the polled condition, so every try looks again and the
        // pointer is set as soon as the dialog is visible.
        QTRY_VERIFY((dialog = openDialog()) != nullptr);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(dialog->selectedFiles().value(0).endsWith(QStringLiteral("/quilvo-video.mp4")));
        QVERIFY(dialog->nameFilters().join(QString()).contains(QLatin1Char('*'))); // no type filter
        // The name has Vietnamese letters and a space, so the comparison below also shows that
        // such a path comes back unchanged. Nothing exists at that path, so there is no overwrite
        // question to hold up accept().
        const QString target = dir.filePath(QStringLiteral("điệu nhảy.mp4"));
        dialog->selectFile(target);
        // QFileDialog declares accept() protected while QDialog has it public. The cast makes the
        // call legal, and virtual dispatch still runs QFileDialog's own version.
        static_cast<QDialog*>(dialog)->accept(); // as the Save button does
        const auto path = settle(std::move(chosen));
        QVERIFY(path.ok());
        QCOMPARE(*path.value, std::optional<QString>(target));

        // Cancelled.
        auto cancelled = dialogs.askSavePath(QStringLiteral("quilvo-video.mp4"));
        QTRY_VERIFY((dialog = openDialog()) != nullptr);
        dialog->reject();
        const auto none = settle(std::move(cancelled));
        QVERIFY(none.ok());
        // Cancelling is an answer, not a failure: the outcome is ok and holds an empty optional,
        // so a caller has to look at both.
        QCOMPARE(*none.value, std::nullopt);
    }

    void qtsOwnTextsAreVietnamese() {
        // The catalogue has to be installed before the menu and the dialogs are built, because
        // they look up their texts while they are being set up.
        QVERIFY(installQtCatalogue(*qApp));
        QLineEdit field;
        // The caller owns the menu that createStandardContextMenu returns. Being declared after
        // the field, it is also destroyed before it.
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        // An action's text may carry its shortcut after a tab, as in "&Cắt\tCtrl+X". Keeping only
        // the section before the tab leaves "&Cắt", so the list does not depend on the platform's
        // shortcuts. Separators have no text to compare.
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text().section(QLatin1Char('\t'), 0, 0);
        QCOMPARE(texts,
                 (QStringList{"&Hoàn tác", "&Làm lại", "&Cắt", "Sao &chép", "&Dán", "Xoá", "Chọn tất cả"}));

        QWidget window;
        window.resize(1180, 760);
        window.show();
        QtSaveFileDialog dialogs(&window);
        auto asked = dialogs.askSavePath(QStringLiteral("quilvo-video.mp4"));
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()) != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Lưu thành"));
        // The labels are found by the object names used in Qt's own widget dialog. A native dialog
        // has no such children, so these checks depend on the widget one being shown.
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(),
                 QStringLiteral("Tìm trong:"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(),
                 QStringLiteral("&Tên tệp:"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("fileTypeLabel"))->text(),
                 QStringLiteral("Loại tệp:"));
        QCOMPARE(dialog->nameFilters(), QStringList{"Mọi tệp (*)"});
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Huỷ"));
        QVERIFY(dialog->width() >= 800); // room for the columns
        dialog->reject();
        // The first question is brought to its end before the next one, so openDialog() cannot
        // pick up the old dialog later on.
        QVERIFY(settle(std::move(asked)).ok());

        // In a window at its least size: a folder is a "Thư mục", and no heading nor
        // date is cut.
        window.resize(800, 560); // the least the window may be
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Video đã lưu")));
        QFile saved(dir.filePath(QStringLiteral("điệu nhảy.mp4")));
        // The size of 123,456 bytes gives the size column a text of several digits to fit, where
        // an empty file would barely test it.
        QVERIFY(saved.open(QIODevice::WriteOnly) && saved.write(QByteArray(123'456, 'v')) == 123'456);
        saved.close();
        auto again = dialogs.askSavePath(QStringLiteral("quilvo-video.mp4"));
        QTRY_VERIFY((dialog = openDialog()) != nullptr);
        dialog->setDirectory(dir.path());
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(details);
        // The tree view is shown directly, whichever view the dialog opened with, so that its
        // header is laid out and has real widths to measure.
        details->show();
        QAbstractItemModel* files = details->model();
        // Taken after setDirectory, so the rows counted and read below are those of the temporary
        // folder.
        const QModelIndex root = details->rootIndex();
        // The file model reads folders in the background, so the two entries appear only after the
        // event loop has run for a while.
        QTRY_COMPARE(files->rowCount(root), 2);
        // The folder is looked up by its name, so the test does not depend on the sort order of
        // the view.
        QModelIndex folder;
        for (int row = 0; row < 2; ++row)
            if (files->index(row, 0, root).data().toString() == QStringLiteral("Video đã lưu"))
                folder = files->index(row, 0, root);
        QVERIFY(folder.isValid());
        QCOMPARE(folder.siblingAtColumn(2).data().toString(), QStringLiteral("Thư mục"));
        QHeaderView* header = details->header();
        const QFontMetrics cells(details->font());
        // Column 3, the date, is the last one measured. Waiting for it to get a width keeps the
        // loop from comparing against a header that has not been laid out.
        QTRY_VERIFY(header->sectionSize(3) > 0);
        // Columns 1 to 3 are size, type and date. The name in column 0 is left out, as a file name
        // may be of any length. Headings are measured in the header's font and cells in the
        // view's, since the two can differ.
        for (int column = 1; column < 4; ++column) {
            const QString heading = files->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(header->fontMetrics().horizontalAdvance(heading) < header->sectionSize(column),
                     qPrintable(heading));
            for (int row = 0; row < 2; ++row) {
                const QString text = files->index(row, column, root).data().toString();
                // Polled, unlike the heading check: the text is fixed, but the section's width is
                // read again on each try.
                QTRY_VERIFY2(cells.horizontalAdvance(text) < header->sectionSize(column), qPrintable(text));
            }
        }
        dialog->reject();
        QVERIFY(settle(std::move(again)).ok());
    }

    // Destroying the window under an open dialog must end the pending question just as cancelling
    // does, with an ok outcome and no path. Otherwise the waiting code would never go on.
    void saveDialogEndsWhenTheWindowCloses() {
        auto window = std::make_unique<QWidget>();
        window->show();
        QtSaveFileDialog dialogs(window.get());
        auto asked = dialogs.askSavePath(QStringLiteral("quilvo-video.mp4"));
        QTRY_VERIFY(openDialog() != nullptr);
        window.reset();
        const auto none = settle(std::move(asked));
        QVERIFY(none.ok());
        QCOMPARE(*none.value, std::nullopt);
    }

    void urlLauncherKnowsWhatItCanOpen_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("can");
        QTest::newRow("web login") << "https://quilvo.vn/login" << true;
        QTest::newRow("plain http with port") << "http://127.0.0.1:8080" << true;
        // The scheme alone is not enough: this address has a usable one but no host.
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("relative") << "/login" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("unknown scheme") << "quilvo-internal:thing" << false;
    }

    // Only asks whether an address could be opened and never launches it, so running the test
    // starts no browser.
    void urlLauncherKnowsWhatItCanOpen() {
        QFETCH(QString, address);
        QFETCH(bool, can);
        QtUrlLauncher launcher;
        QCOMPARE(launcher.canLaunch(QUrl(address)), can);
    }

    void videoPlayerSendsExactlyItsHeadersAndReportsRefusal_data() {
        QTest::addColumn<QByteArray>("cookie");
        QTest::newRow("signed in") << QByteArray("quilvo_auth=tok.en");
        QTest::newRow("empty cookie still sent") << QByteArray("quilvo_auth=");
    }

    // The service refuses with 403, and initialise() must fail with a text naming that code. The
    // count of one request shows that the refusal is not retried, and the recorded header is
    // compared with the cookie byte for byte, also when its value is empty.
    void videoPlayerSendsExactlyItsHeadersAndReportsRefusal() {
        QFETCH(QByteArray, cookie);
        FakeService service;
        service.on("GET", "/v/job-1", FakeResponse::text(403, "Forbidden"));
        // Through the plug-in library the program loads.
        QtVideoPlayerFactory factory(QStringLiteral(QUILVO_VIDEO_PLAYER_PLUGIN));
        auto player =
            factory.create(QUrl(service.baseUrl() + QStringLiteral("/v/job-1")), {{"Cookie", cookie}});
        // A factory whose plug-in cannot be loaded still hands out a player, one that fails later.
        // Checking loaded() makes sure the 403 below comes from the real player.
        QVERIFY(factory.loaded());
        const auto outcome = settle(player->initialise());
        QVERIFY(!outcome.ok());
        QCOMPARE(failureText(outcome), QStringLiteral("máy chủ trả về mã 403"));
        QCOMPARE(service.count("GET", "/v/job-1"), 1);
        QCOMPARE(service.requests().constFirst().header("cookie"), cookie);
        QVERIFY(!player->isPlaying());
    }

    void withoutItsPluginAPlayerFailsWithTheReason() {
        QTemporaryDir dir;
        QVERIFY(quilvo::test::writeFile(dir.filePath(QStringLiteral("broken.so")), "not a library"));
        for (const QString& plugin :
             {dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("broken"))}) {
            QtVideoPlayerFactory factory(plugin);
            auto player = factory.create(QUrl(QStringLiteral("http://127.0.0.1:1/v/j")), {});
            const auto outcome = settle(player->initialise());
            QVERIFY(!outcome.ok());
            // What a page shows of it: the user's words, not the general sentence nor the
            // loader's English.
            QCOMPARE(userFacingText(outcome.error, lcTest()),
                     QStringLiteral("không tải được trình phát video"));
            QVERIFY(player->pictureView()); // a page may still place it
            QVERIFY(!player->isPlaying());
        }
    }

    // The first server redirects to a second one with its own base URL, hence another origin. The
    // second would answer with 200, so the zero connections show that the player stopped at the
    // redirect and that the cookie never left its origin.
    void videoPlayerKeepsTheCookieInItsOrigin() {
        FakeService service;
        FakeService elsewhere;
        elsewhere.on("GET", "/v/job-1", FakeResponse::text(200, QByteArray(4096, 'x'), "video/mp4"));
        FakeResponse away = FakeResponse::text(302, "");
        away.headers.append({QByteArray("Location"), elsewhere.baseUrl().toUtf8() + "/v/job-1"});
        service.on("GET", "/v/job-1", away);
        QtVideoPlayer player{QUrl(service.baseUrl() + QStringLiteral("/v/job-1")),
                             {{"Cookie", "quilvo_auth=tok.en"}}};
        const auto outcome = settle(player.initialise());
        QVERIFY(!outcome.ok());
        QCOMPARE(service.count("GET", "/v/job-1"), 1);
        QCOMPARE(elsewhere.connectionCount(), 0);
    }

    void videoPlayerFailsWithTheReasonWhenNoVideoComes_data() {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("nothing listening") << false;
        QTest::newRow("not a video") << true;
    }

    void videoPlayerFailsWithTheReasonWhenNoVideoComes() {
        QFETCH(bool, reachable);
        FakeService service;
        service.on("GET", "/v/j", FakeResponse::text(200, QByteArray(4096, 'x'), "video/mp4"));
        QString address = service.baseUrl() + QStringLiteral("/v/j");
        if (!reachable) {
            // Listening lets the system choose a free port. The server closes at the end of this
            // block, so the address then names a port where nothing answers.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            address = QStringLiteral("http://127.0.0.1:%1/v/j").arg(closed.serverPort());
        }
        QtVideoPlayer player{QUrl(address), {{"Cookie", "quilvo_auth=x"}}};
        QVERIFY(player.pictureView() != nullptr);
        const auto outcome = settle(player.initialise());
        QVERIFY(!outcome.ok());
        // The two rows fail for different reasons, so the test asks only that there is a text and
        // does not pin its wording.
        QVERIFY2(!failureText(outcome).isEmpty(), "the failure says why");
    }

    // A poster from a video's first bytes, through the plug-in as the program loads it; bytes
    // that are no video fail with a reason.
    void postersComeFromAVideosFirstBytes() {
        QFile clip(QStringLiteral(QUILVO_DEMO_VIDEO));
        QVERIFY2(clip.open(QIODevice::ReadOnly), qPrintable(clip.fileName()));
        const QByteArray video = clip.readAll();
        QtVideoPlayerFactory factory(QStringLiteral(QUILVO_VIDEO_PLAYER_PLUGIN));
        // The first 60 % of the file: what a range from the start brings of a longer video.
        const auto poster = settle(factory.firstFrame(video.left(video.size() * 6 / 10)));
        QVERIFY2(poster.ok(), poster.errorWhat().c_str());
        // The size of the demo clip's picture: the poster comes back at full size, not scaled
        // down.
        QCOMPARE(poster.value->size(), QSize(360, 640));
        // The ball is white on black: the picture is not blank.
        int bright = 0;
        // In greyscale one value tells light from dark. Sampling each fourth pixel both ways takes
        // 90 by 160, or 14,400, of the 230,400 pixels, which is enough to hit a ball.
        const QImage picture = poster.value->convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < picture.height(); y += 4)
            for (int x = 0; x < picture.width(); x += 4)
                bright += qGray(picture.pixel(x, y)) > 128;
        QVERIFY2(bright > 0, "a blank picture");

        // The same factory is used again after its success, so a failure here comes from the bytes
        // and not from loading the plug-in.
        const auto refused = settle(factory.firstFrame(QByteArray(200'000, 'x')));
        QVERIFY(!refused.ok());
        QVERIFY2(!refused.errorWhat().empty(), "the failure says why");
    }

    // Posters of crafted tiny videos (a header and an index box that promises more): each ends
    // with a reason, on the poster maker's own threads; Qt's global pool, whose threads the
    // window's painting waits for, stays free meanwhile.
    void tinyCraftedVideosNeverHoldTheGlobalPool() {
#ifdef Q_OS_WIN
        QSKIP("on Windows posters come from Qt's player, on the window's thread");
#endif
        const QByteArray crafted = QByteArray::fromHex("00000010"
                                                       "66747970"
                                                       "69736f6d"
                                                       "00000000"
                                                       "00000010"
                                                       "6d6f6f76"
                                                       "00000008"
                                                       "7472616b");
        QCOMPARE(crafted.size(), 32);
        QtVideoFrames frames;
        std::vector<QCoro::Task<QImage>> posters;
        for (int i = 0; i < 6; ++i)
            posters.push_back(frames.firstFrame(crafted));
        QElapsedTimer clock;
        clock.start();
        int globalBusy = 0;
        while (frames.decoders().activeThreadCount() > 0 && clock.elapsed() < 30'000) {
            globalBusy = std::max(globalBusy, QThreadPool::globalInstance()->activeThreadCount());
            QTest::qWait(5);
        }
        QCOMPARE(globalBusy, 0);
        for (auto& poster : posters) {
            const auto outcome = settle(std::move(poster));
            QVERIFY(!outcome.ok());
            QVERIFY2(!outcome.errorWhat().empty(), "the failure says why");
        }
        // Ended by the decoder's own failure, not by its 10-second limit (six at two a time took
        // 30 s when the wait ran to the limit).
        QVERIFY2(clock.elapsed() < 10'000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }

    void videoPlayerPlaysFromTheService() {
        // The demo service's video, made by the build: eight seconds of a white ball moving on
        // black, H.264 as the service's videos are.
        QFile clip(QStringLiteral(QUILVO_DEMO_VIDEO));
        QVERIFY2(clip.open(QIODevice::ReadOnly), qPrintable(clip.fileName()));
        const QByteArray video = clip.readAll();

        // The service hands the video only to the session's cookie.
        FakeService service;
        // The handler keeps its own shared copy of the video bytes. A request without the right
        // cookie gets 403, so a video that plays shows that the player sent it.
        service.on("GET", "/v/job-7", [video](const quilvo::test::RecordedRequest& request) {
            return request.header("cookie") == "quilvo_auth=tok.en"
                       ? FakeResponse::text(200, video, "video/mp4")
                       : FakeResponse::text(403, "Forbidden");
        });
        QtVideoPlayer player{QUrl(service.baseUrl() + QStringLiteral("/v/job-7")),
                             {{"Cookie", "quilvo_auth=tok.en"}}};
        auto* picture = dynamic_cast<quilvo::VideoPicture*>(player.pictureView());
        QVERIFY(picture);
        // When frames come, counted from the start of playing. A busy machine drops late frames
        // (under X11 each one is converted through software OpenGL here), so the count alone
        // says little; a video that froze after its first frames has none after the first second.
        int frames = 0;
        qint64 lastFrameMs = -1;
        QElapsedTimer sincePlay;
        connect(player.videoSink(), &QVideoSink::videoFrameChanged, this,
                [&frames, &lastFrameMs, &sincePlay](const QVideoFrame& frame) {
                    // An invalid frame carries no picture, so it counts neither as a frame nor as
                    // a sign that the video is still running.
                    if (!frame.isValid())
                        return;
                    ++frames;
                    // The timer is invalid until start() is called. Frames that arrive during
                    // initialisation are therefore counted but leave lastFrameMs at -1.
                    if (sincePlay.isValid())
                        lastFrameMs = sincePlay.elapsed();
                });

        const auto ready = settle(player.initialise());
        QVERIFY2(ready.ok(), qPrintable(failureText(ready)));
        // Shown only now, as the page shows it once the video can play.
        picture->resize(180, 320);
        picture->show();
        sincePlay.start();
        player.play();
        QTRY_VERIFY(player.isPlaying());
        // Played on, not stopped after its first frames, and drawn: the white ball on black.
        QTRY_VERIFY_WITH_TIMEOUT(frames >= 10 && lastFrameMs >= 3000, 20000);
        // grab() renders the widget itself, so the search below covers the drawing step and not
        // only the decoding. The loops stop at the first nearly white pixel.
        const QImage drawn = picture->grab().toImage();
        bool white = false;
        for (int y = 0; y < drawn.height() && !white; ++y)
            for (int x = 0; x < drawn.width() && !white; ++x)
                white = qGray(drawn.pixel(x, y)) > 200;
        QVERIFY2(white, "the picture shows the video");
        // The first picture is kept whole for the video's poster.
        QCOMPARE(player.firstPicture().size(), QSize(360, 640));
        player.pause();
        QTRY_VERIFY(!player.isPlaying());
        delete picture; // the page that shows it would own it
    }

    // Closing a video while it plays (Escape on the preview): the window's thread goes on at once,
    // and the player lets go of its connection.
    void closingAPlayingVideoDoesNotHoldTheWindow() {
        QFile clip(QStringLiteral(QUILVO_DEMO_VIDEO));
        QVERIFY2(clip.open(QIODevice::ReadOnly), qPrintable(clip.fileName()));
        const QByteArray video = clip.readAll();
        FakeService service;
        service.on("GET", "/v/job-8", FakeResponse::text(200, video, "video/mp4"));
        auto player = std::make_unique<QtVideoPlayer>(QUrl(service.baseUrl() + QStringLiteral("/v/job-8")),
                                                      RequestHeaders{{"Cookie", "quilvo_auth=x"}});
        QWidget* picture = player->pictureView();
        int frames = 0;
        connect(player->videoSink(), &QVideoSink::videoFrameChanged, this,
                [&frames](const QVideoFrame& frame) { frames += frame.isValid(); });
        const auto ready = settle(player->initialise());
        QVERIFY2(ready.ok(), qPrintable(failureText(ready)));
        picture->resize(180, 320);
        picture->show();
        player->play();
        QTRY_VERIFY_WITH_TIMEOUT(frames >= 5, 20000);
        QVERIFY(player->isPlaying());

        quilvo::test::Heartbeat heartbeat;
        delete picture; // the page goes first, with the picture it placed
        QElapsedTimer clock;
        clock.start();
        player.reset();
        const qint64 closingMs = clock.elapsed();
        QVERIFY2(closingMs < 500, qPrintable(QStringLiteral("closing took %1 ms").arg(closingMs)));
        QTRY_COMPARE_WITH_TIMEOUT(service.openConnections(), 0, 10000);
        QVERIFY2(heartbeat.longestGapMs() < 500,
                 qPrintable(QStringLiteral("the thread stopped for %1 ms").arg(heartbeat.longestGapMs())));
    }

    void aPlayerReadsOnlyAFewMegabytesAhead() {
        // An answer that never ends and is no video: nothing may pile up in memory while it flows.
        FakeService service;
        FakeResponse endless;
        endless.endless = true;
        endless.headers = {{"Content-Type", "video/mp4"}};
        service.on("GET", "/v/endless", endless);
        QtVideoPlayer player{QUrl(service.baseUrl() + QStringLiteral("/v/endless")),
                             RequestHeaders{{"Cookie", "quilvo_auth=x"}}};
        // Held but never settled: the answer has no end, and only the amount of data sent matters
        // here.
        auto waiting = player.initialise();
        // Waiting for the first bytes keeps the time for connecting out of the measured second and
        // a half.
        QTRY_VERIFY(service.endlessBytesSent() > 0);
        QTest::qWait(1500);
        // Read without a bound, loopback carries gigabytes in that time; bounded, the reply, the
        // player's queue and the socket buffers hold a few tens of megabytes at most.
        const qint64 sent = service.endlessBytesSent();
        QVERIFY2(sent < 64 * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes sent").arg(sent)));
    }

    // A player destroyed in the middle of initialise() must finish the pending operation with an
    // error. If it did not, whoever waits for it would hang, here settle() itself.
    void destroyingAPlayerEndsItsInitialisation() {
        FakeService service;
        FakeResponse silent;
        silent.neverAnswer = true;
        service.on("GET", "/v/slow", silent);
        auto player = std::make_unique<QtVideoPlayer>(QUrl(service.baseUrl() + QStringLiteral("/v/slow")),
                                                      RequestHeaders{{"Cookie", "quilvo_auth="}});
        auto waiting = player->initialise();
        // The request has to reach the server before the player goes, or the test would only cover
        // an initialisation that had not got that far.
        QTRY_COMPARE(service.count("GET", "/v/slow"), 1);
        player.reset();
        const auto outcome = settle(std::move(waiting));
        QVERIFY(!outcome.ok());
    }
};

QUILVO_TEST_MAIN(TestHostPlatform)
#include "tst_host_platform.moc"
