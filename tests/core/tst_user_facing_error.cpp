// Only a text written for the user reaches a screen.

#include "core/logging.h"
#include "core/user_facing_error.h"
#include "engine/install_error.h"
#include "service/api_error.h"
#include "service/failure_text.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <new>
#include <stdexcept>

using namespace quilvo;

using Thrower = std::function<void()>;
Q_DECLARE_METATYPE(Thrower)

class TestUserFacingError : public QObject {
    Q_OBJECT

private slots:
    void onlyTextsWrittenForTheUserAreShown_data() {
        QTest::addColumn<Thrower>("thrower");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("logged"); // empty: nothing

        QTest::newRow("service") << Thrower([] { throw ApiError(401, QStringLiteral("Phiên đã hết hạn")); })
                                 << "Phiên đã hết hạn"
                                 << "";
        QTest::newRow("installer") << Thrower([] { throw InstallError(QStringLiteral("Ổ đĩa đầy")); })
                                   << "Ổ đĩa đầy"
                                   << "";
        QTest::newRow("file operation")
            << Thrower([] { throwUserFacing(QStringLiteral("Không đổi tên được a.tmp")); })
            << "Không đổi tên được a.tmp"
            << "";
        QTest::newRow("a library's") << Thrower([] {
            throw std::runtime_error("[json.exception.type_error.302]");
        }) << "Đã xảy ra lỗi."
                                     << "failed: [json.exception.type_error.302]";
        QTest::newRow("out of memory") << Thrower([] { throw std::bad_alloc(); }) << "Đã xảy ra lỗi."
                                       << "failed: std::bad_alloc";
        QTest::newRow("not an exception") << Thrower([] { throw 7; }) << "Đã xảy ra lỗi."
                                          << "not an exception";
    }
    void onlyTextsWrittenForTheUserAreShown() {
        QFETCH(Thrower, thrower);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        std::exception_ptr failure;
        try {
            thrower();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(logged)));
        QCOMPARE(failureText(failure), shown);
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(logged)));
        QCOMPARE(userFacingText(failure, lcScreens(), QStringLiteral("Cài đặt dừng vì một lỗi không rõ.")),
                 logged.isEmpty() ? shown : QStringLiteral("Cài đặt dừng vì một lỗi không rõ."));
    }
};

QUILVO_TEST_GUILESS_MAIN(TestUserFacingError)
#include "tst_user_facing_error.moc"
