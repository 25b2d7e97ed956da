// The create-video dialog against the fake service: validation, the request, failures, closing.

#include "announcements.h"
#include "async.h"
#include "fake_service.h"
#include "screens/create_video/create_video_dialog.h"
#include "screens/create_video/create_video_form.h"
#include "test_context.h"
#include "test_main.h"
#include "test_session.h"
#include "ui/busy_button.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace quilvo;
using quilvo::test::FakeResponse;
using quilvo::test::FakeService;
using quilvo::test::q;

// Lets an optional id be a column of a data table: addColumn and QFETCH carry their values in a
// QVariant, which needs the type declared. It must stand before the first use.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestCreateVideoDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> m_service;
    // Declared after the service, so it is destroyed before the service it talks to.
    std::unique_ptr<quilvo::test::OwnSession> m_session;

    // Opens a dialog for a model with this id and title. open() returns at once, unlike exec(), so
    // the test can go on to work the dialog. The caller owns it and destroys it at the end of the
    // test, while the session still exists.
    std::unique_ptr<CreateVideoDialog> dialogFor(std::optional<qint64> id,
                                                 QString title = QStringLiteral("Nhảy")) {
        ModelRecord model;
        model.id = id;
        model.title = std::move(title);
        auto dialog = std::make_unique<CreateVideoDialog>(model, m_session->session);
        dialog->open();
        return dialog;
    }
    // Puts the texts in exactly as given, so any trimming seen in a request was done by the
    // dialog.
    static void fill(CreateVideoDialog& dialog, const QString& photo, const QString& video) {
        dialog.findChild<QLineEdit*>(QStringLiteral("photoUrl"))->setText(photo);
        dialog.findChild<QLineEdit*>(QStringLiteral("videoUrl"))->setText(video);
    }
    static QPushButton* button(CreateVideoDialog& dialog, const char* name) {
        return dialog.findChild<QPushButton*>(QLatin1String(name));
    }
    int creates() const { return m_service->count("POST", "/api/dev/v1/create"); }

private slots:
    // The service comes first because the session needs its address. A new one for each test and
    // data row lets creates() start from 0.
    void init() {
        m_service = std::make_unique<FakeService>();
        m_session =
            std::make_unique<quilvo::test::OwnSession>(m_service->baseUrl(), QStringLiteral("tok.en"));
    }

    void choicesAndTitle() {
        auto dialog = dialogFor(1);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Tạo: Nhảy"));
        QCOMPARE(dialogFor(1, QString())->windowTitle(), QStringLiteral("Tạo: "));
        auto* duration = dialog->findChild<QComboBox*>(QStringLiteral("duration"));
        auto* quality = dialog->findChild<QComboBox*>(QStringLiteral("quality"));
        QStringList durations, qualities;
        // Each choice is checked as its visible text and the value behind it, such as "5 giây=5",
        // since the two could drift apart unnoticed.
        for (int i = 0; i < duration->count(); ++i)
            durations << duration->itemText(i) + "=" + duration->itemData(i).toString();
        for (int i = 0; i < quality->count(); ++i)
            qualities << quality->itemText(i) + "=" + quality->itemData(i).toString();
        QCOMPARE(durations, (QStringList{"5 giây=5", "10 giây=10", "15 giây=15", "20 giây=20"}));
        QCOMPARE(qualities, (QStringList{"Lite (720p)=lite", "Pro (1080p)=pro"}));
        // The defaults are 10 seconds, which is the second choice and not the first, and lite.
        QCOMPARE(dialog->durationValue(), QStringLiteral("10"));
        QCOMPARE(dialog->qualityValue(), QStringLiteral("lite"));
    }

    void blankAddressesAreRefusedWithoutARequest_data() {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("video");
        QTest::newRow("both empty") << ""
                                    << "";
        // Spaces alone count as blank, and one blank field is enough to refuse even when the other
        // is filled.
        QTest::newRow("photo of spaces") << "   "
                                         << "https://x/mau.mp4";
        QTest::newRow("video missing") << "https://x/anh.png"
                                       << "";
    }

    void blankAddressesAreRefusedWithoutARequest() {
        QFETCH(QString, photo);
        QFETCH(QString, video);
        auto dialog = dialogFor(1);
        fill(*dialog, photo, video);
        // Made before the click, so that it hears the announcement made during it.
        quilvo::test::Announcements heard;
        button(*dialog, "createButton")->click();
        QCOMPARE(dialog->error(), QStringLiteral("Nhập đủ URL ảnh + video mẫu."));
        // Spoken as it appears, and again when asked again with the text still there.
        button(*dialog, "createButton")->click();
        QCOMPARE(heard.notifications(), QStringList(2, QStringLiteral("Nhập đủ URL ảnh + video mẫu.")));
        // A refused form never becomes busy and stays open, so the user can fill in what is
        // missing.
        QVERIFY(!dialog->busy());
        QVERIFY(dialog->isVisible());
        QTest::qWait(0);
        QCOMPARE(creates(), 0);
    }

    void submitSendsTheJobAndCloses() {
        m_service->on("POST", "/api/dev/v1/create", FakeResponse::json(200, q("{'jobId':'j-1'}")));
        auto dialog = dialogFor(7);
        // The spaces and the tab around the addresses must be gone from the request body below.
        fill(*dialog, QStringLiteral("  https://x/anh.png "), QStringLiteral("\thttps://x/mau.mp4"));
        // The fourth duration is 20 and the second quality is pro. Neither is the default, so the
        // body proves that the choices are read.
        dialog->findChild<QComboBox*>(QStringLiteral("duration"))->setCurrentIndex(3);
        dialog->findChild<QComboBox*>(QStringLiteral("quality"))->setCurrentIndex(1);
        // Set up before the click, so that no closing signal can be missed.
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        button(*dialog, "createButton")->click();
        QVERIFY(dialog->busy());
        QVERIFY(static_cast<BusyButton*>(button(*dialog, "createButton"))->isBusy());
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
        QCOMPARE(creates(), 1);
        const auto request = m_service->requests().constLast();
        // The exact bytes are compared, so the order of the fields counts. The model id goes as a
        // number but the seconds as a string, and the ratio is 9:16 although the test never chose
        // one.
        QCOMPARE(request.body,
                 QByteArray(R"({"modelId":7,"imageUrl":"https://x/anh.png","videoUrl":"https://x/mau.mp4",)"
                            R"("seconds":"20","quality":"pro","ratio":"9:16"})"));
        // The session's token travels as a cookie, not in the body.
        QCOMPARE(request.header("cookie"), QByteArray("quilvo_auth=tok.en"));
    }

    // Three ways to fail: the service refuses, it answers 200 but names no job, or the model has
    // no id. In the last case the answer would be a success, so the error can only come from the
    // dialog itself.
    void failuresStayInTheDialog_data() {
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("service error")
            << std::optional<qint64>(7)
            << FakeResponse::json(402, q("{'error':'Không đủ credit — cần 10, còn 7'}"))
            << "Không đủ credit — cần 10, còn 7";
        QTest::newRow("no job id") << std::optional<qint64>(7) << FakeResponse::json(200, q("{}"))
                                   << "Tạo job không thành công";
        QTest::newRow("model without id")
            << std::optional<qint64>() << FakeResponse::json(200, q("{'jobId':1}"))
            << "Mô hình này không có mã (id) hợp lệ.";
    }

    void failuresStayInTheDialog() {
        QFETCH(std::optional<qint64>, id);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, error);
        m_service->on("POST", "/api/dev/v1/create", answer);
        auto dialog = dialogFor(id);
        fill(*dialog, QStringLiteral("https://x/anh.png"), QStringLiteral("https://x/mau.mp4"));
        quilvo::test::Announcements heard;
        button(*dialog, "createButton")->click();
        // Without a model id no request is made, so here this holds at once. The other two rows
        // wait for the answer.
        QTRY_VERIFY(!dialog->busy());
        QCOMPARE(dialog->error(), error);
        QCOMPARE(heard.notifications(), QStringList{error}); // spoken, the focus staying put
        QVERIFY(dialog->isVisible());
        QVERIFY(button(*dialog, "createButton")->isEnabled());
        // What the user typed is kept, so that trying again needs no retyping.
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("photoUrl"))->text(),
                 QStringLiteral("https://x/anh.png"));
        // A missing id must be caught before anything is sent.
        QCOMPARE(creates(), id ? 1 : 0);
    }

    void cancelWhileBusyClosesWithoutSuccess() {
        FakeResponse late = FakeResponse::json(200, q("{'jobId':1}"));
        late.delayMs = 200;
        m_service->on("POST", "/api/dev/v1/create", late);
        auto dialog = dialogFor(7);
        fill(*dialog, QStringLiteral("https://x/anh.png"), QStringLiteral("https://x/mau.mp4"));
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        button(*dialog, "createButton")->click();
        // Waits until the service has the request, so the cancel falls within the 200 ms before
        // the answer.
        QTRY_COMPARE(creates(), 1);
        button(*dialog, "cancelButton")->click(); // always enabled
        // Not polled: the dialog has to close within the click, without waiting for the request.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
        QVERIFY(!dialog->isVisible());
        // 400 ms is well past the 200 ms delay, so the late answer has had its chance to finish
        // the dialog a second time.
        QTest::qWait(400); // the job is created meanwhile; the dialog says nothing more
        QCOMPARE(finished.size(), 1);
    }

    // Starting to create moves nothing: the button keeps its size and the old error its room.
    void busyStartMovesNothing() {
        FakeResponse late = FakeResponse::json(402, q("{'error':'Hết credit'}"));
        late.delayMs = 300;
        m_service->on("POST", "/api/dev/v1/create", late);
        auto dialog = dialogFor(7);
        // Positions and sizes mean something only once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QPushButton* create = button(*dialog, "createButton");
        // The fields are still empty, so this is refused without a request. It gives the error
        // whose room is measured.
        create->click(); // refused: the error shows
        QVERIFY(!dialog->error().isEmpty());
        // Lets the layout settle with the error in place before anything is measured. The same is
        // done after the second click, so like is compared with like.
        QApplication::processEvents();
        const QRect before = create->geometry();
        const QSize size = dialog->size();
        auto* photo = dialog->findChild<QLineEdit*>(QStringLiteral("photoUrl"));
        // Measured in the dialog's coordinates, so a shift of any layout around the field would
        // show as well.
        const QPoint field = photo->mapTo(dialog.get(), QPoint());
        fill(*dialog, QStringLiteral("https://x/anh.png"), QStringLiteral("https://x/mau.mp4"));
        create->click();
        QVERIFY(dialog->busy());
        QCOMPARE(dialog->error(), QString()); // the old error is gone at once
        QApplication::processEvents();
        QCOMPARE(create->geometry(), before);
        QCOMPARE(dialog->size(), size);
        QCOMPARE(photo->mapTo(dialog.get(), QPoint()), field);
        QTRY_COMPARE(dialog->error(), QStringLiteral("Hết credit"));
        // The button has its usual text again once the failed request is over.
        QCOMPARE(create->text(), QStringLiteral("Tạo video"));
    }

    // A screen reader hears a choice list's choice with it, and each new one made from the keyboard.
    void choicesAreSpoken() {
        auto dialog = dialogFor(1);
        auto* duration = dialog->findChild<QComboBox*>(QStringLiteral("duration"));
        // Asked for once and read twice, so the second reading shows that the description follows
        // the choice and is not fixed at the start.
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(duration);
        QCOMPARE(told->text(QAccessible::Description),
                 QStringLiteral("Đang chọn: ") + duration->currentText());
        duration->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(duration->hasFocus());
        // Made after the focus has arrived, so that only what the key press causes is heard.
        quilvo::test::Announcements heard;
        // The list starts at 10 seconds, so Down moves it to 15 and that text is announced.
        QTest::keyClick(duration, Qt::Key_Down);
        QCOMPARE(heard.notifications(), QStringList{duration->currentText()});
        QCOMPARE(told->text(QAccessible::Description),
                 QStringLiteral("Đang chọn: ") + duration->currentText());
        duration->clearFocus();
        // Goes from 15 seconds to 5, a real change of choice, so the silence is not just because
        // nothing changed.
        duration->setCurrentIndex(0); // not from the keyboard: nothing said
        QCOMPARE(heard.notifications().size(), 1);
    }

    // Escape must count as a rejection, and the dialog must finish within the key press, since the
    // signal is not waited for.
    void escapeCloses() {
        auto dialog = dialogFor(7);
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    }
};

QUILVO_TEST_MAIN(TestCreateVideoDialog)
#include "tst_create_video_dialog.moc"
