// The pure parts of the Windows start-up: arguments to UTF-8 and the title bar's theme value.

#include "test_main.h"
#include "win32/title_bar_theme.h"
#include "win32/utf16_arguments.h"
#include "win32/window_frame.h"

#include <QTest>

using namespace quilvo;
using namespace quilvo::win32;

// Checks the Windows start-up helpers with fixed inputs: the conversion of arguments from UTF-16
// to UTF-8, the handling of a whole command line, the arithmetic of the window frame and the
// choice of a dark title bar. The tests share no state and can run in any order. This declaration
// lets QVariant hold std::u16string, which the argument column of the conversion test needs.
Q_DECLARE_METATYPE(std::u16string)

class TestWindowsParts : public QObject {
    Q_OBJECT

private slots:
    // One unpaired surrogate empties the whole result, even where valid text stands before it, as
    // in the last row.
    void argumentsBecomeUtf8_data() {
        QTest::addColumn<std::u16string>("argument");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("ascii") << std::u16string(u"--verbose") << QByteArray("--verbose");
        QTest::newRow("vietnamese") << std::u16string(u"Đà Nẵng") << QString::fromUtf16(u"Đà Nẵng").toUtf8();
        QTest::newRow("surrogate pair")
            << std::u16string(u"nhảy 💃") << QString::fromUtf16(u"nhảy 💃").toUtf8();
        QTest::newRow("empty") << std::u16string() << QByteArray();
        // The literal is in two parts because a hex escape takes every hex digit that follows: in
        // one piece, b would become part of the number.
        QTest::newRow("lone high surrogate") << std::u16string(u"a\xD83D"
                                                               u"b")
                                             << QByteArray();
        QTest::newRow("lone low surrogate") << std::u16string(u"\xDC83") << QByteArray();
        QTest::newRow("high surrogate at the end") << std::u16string(u"ab\xD83D") << QByteArray();
    }

    void argumentsBecomeUtf8() {
        QFETCH(std::u16string, argument);
        QFETCH(QByteArray, utf8);
        QCOMPARE(QByteArray::fromStdString(utf8FromUtf16(argument)), utf8);
    }

    // The limit counts UTF-16 units; x takes one unit and one byte, so the byte count can be
    // compared with it directly.
    void longArgumentsAreCutAtTheLimit() {
        const std::u16string longer(maxArgumentUnits + 10, u'x');
        QCOMPARE(utf8FromUtf16(longer).size(), maxArgumentUnits);
        // A cut through a surrogate pair leaves a lone surrogate: not valid, so empty.
        std::u16string split(maxArgumentUnits - 1, u'x');
        // The dancer takes two units, which makes the text one unit too long, and the cut keeps
        // only her high surrogate.
        split += u"💃";
        QCOMPARE(utf8FromUtf16(split), std::string());
    }

    // A bad argument keeps its place as an empty string, so x stays third and later positions do
    // not shift.
    void programNameIsDroppedAndBadArgumentsAreEmpty() {
        const std::vector<std::u16string> commandLine{u"C:\\Quilvo\\quilvo_desktop.exe", u"--tên", u"\xD800",
                                                      u"x"};
        const std::vector<std::string> expected{QString::fromUtf16(u"--tên").toStdString(), "", "x"};
        QCOMPARE(entryPointArguments(commandLine), expected);
        QCOMPARE(entryPointArguments({}), std::vector<std::string>());
    }

    void outerFrameIsTheWindowRectangle() {
        // Windows 10's frame at 100 % and 150 %: 8 px sides and bottom, 31 px top at 96 DPI.
        const QMargins at96(8, 31, 8, 8);
        QCOMPARE(logicalFrame(at96, 96), at96);
        // 144 DPI is 150 %, so 12 becomes 12 × 96 / 144 = 8, and 46 becomes 30.67, which has to
        // come out as 31.
        QCOMPARE(logicalFrame(QMargins(12, 46, 12, 12), 144), QMargins(8, 31, 8, 8));
        const QRect inner = clientRectInside(outerWindowRect, at96);
        // From the outer rectangle 10, 10, 1180 × 760: left 10 + 8, top 10 + 31, width 1180 - 16,
        // height 760 - 39.
        QCOMPARE(inner, QRect(18, 41, 1164, 721));
        QCOMPARE(inner.marginsAdded(at96), QRect(10, 10, 1180, 760));
    }

    void titleBarFollowsTheAppTheme() {
        QCOMPARE(immersiveDarkModeAttribute, 20u);
        // Zero means dark and one means light, the reverse of the returned flag.
        QCOMPARE(darkTitleBar(0u), std::optional<bool>(true));
        QCOMPARE(darkTitleBar(1u), std::optional<bool>(false));
        QCOMPARE(darkTitleBar(std::nullopt), std::nullopt); // unreadable: keep the default
    }
};

QUILVO_TEST_APPLESS_MAIN(TestWindowsParts)
#include "tst_windows_parts.moc"
