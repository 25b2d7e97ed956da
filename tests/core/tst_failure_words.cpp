// What the system and Qt say of a failure reaches the user in Vietnamese: a real refused
// connection, a real write past a file-size limit, and the causes by their error numbers.

#include "core/failure_words.h"
#include "full_disk.h"
#include "test_main.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

using namespace quilvo;

Q_DECLARE_METATYPE(std::error_code)

class TestFailureWords : public QObject {
    Q_OBJECT

private slots:
    void fileCauses_data() {
        QTest::addColumn<std::error_code>("error");
        QTest::addColumn<QString>("words");
        const auto row = [](const char* name, int number, const char* words) {
            QTest::newRow(name) << std::make_error_code(std::errc(number)) << QString::fromUtf8(words);
        };
        row("full", ENOSPC, "ổ đĩa đã đầy");
        row("too large", EFBIG, "tệp lớn hơn mức ổ đĩa cho phép");
        row("no permission", EACCES, "không có quyền truy cập");
        row("read-only", EROFS, "ổ đĩa chỉ cho phép đọc");
        row("missing", ENOENT, "không tìm thấy tệp hoặc thư mục");
        row("anything else", EDOM, "lỗi của hệ thống tệp");
    }

    // By its error number, and by the C library's words for it, as QFile hands them on.
    void fileCauses() {
        QFETCH(std::error_code, error);
        QFETCH(QString, words);
        QCOMPARE(fileFailureWords(error), words);
        QCOMPARE(fileFailureWords(QString::fromStdString(error.message())), words);
    }

    void wordsQtHasNoNumberFor() {
        QCOMPARE(fileFailureWords(QStringLiteral("Unknown error")), QStringLiteral("lỗi của hệ thống tệp"));
        QCOMPARE(fileFailureWords(QString()), QStringLiteral("lỗi của hệ thống tệp"));
    }

    void aRealWritePastTheLimit() {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("lớn.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QUILVO_NEEDS_FULL_DISK();
        quilvo::test::FullDisk full(1000);
        QVERIFY(full.active());
        const bool wrote = file.write(QByteArray(4096, 'x')) == 4096 && file.flush();
        const int number = errno;
        const QString said = file.errorString(); // Qt's words lost the cause: "Unknown error"
        full.lift();
        QVERIFY(!wrote);
        QCOMPARE(fileFailureWords(said, number), QStringLiteral("tệp lớn hơn mức ổ đĩa cho phép"));
    }

    void aRealRefusedConnection() {
        QNetworkAccessManager network;
        // Port 1 on the loopback: nothing listens there.
        std::unique_ptr<QNetworkReply> reply(
            network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:1/")))));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(networkFailureWords(reply->error(), reply->errorString()),
                 QStringLiteral("máy chủ từ chối kết nối"));
    }

    void processCauses() {
        QProcess process;
        process.start(QStringLiteral("/no/such/program"), {});
        QVERIFY(!process.waitForStarted());
        QCOMPARE(processFailureWords(process.error(), process.errorString()),
                 QStringLiteral("không tìm thấy chương trình hoặc không có quyền chạy nó"));
    }
};

QUILVO_TEST_GUILESS_MAIN(TestFailureWords)
#include "tst_failure_words.moc"
