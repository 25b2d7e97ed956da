// Half-pixel text is drawn at its size: wider than the whole pixel below it and narrower than the
// one above, where Qt alone would draw 12.5 px exactly as 13.

#include "test_main.h"
#include "ui/elided_text.h"
#include "ui/exact_text.h"
#include "ui/selectable_text.h"
#include "ui/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <functional>

using namespace quilvo;

namespace {

const QString sample = QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMM");

// How far right the dark ink of the widget's picture reaches.
int inkRight(QWidget* widget) {
    const QImage picture = widget->grab().toImage();
    int right = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = right + 1; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 100)
                right = x;
    return right;
}

using Make = std::function<QWidget*(qreal pixels)>;

} // namespace

class TestExactText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(registerBundledFonts(QStringLiteral(QUILVO_FONTS_FOLDER))); }

    void wholePixelsStayAsTheyAre() {
        const ExactFont whole = exactFont(themeFont(14));
        QCOMPARE(whole.scale, 1.0);
        QCOMPARE(whole.font.pixelSize(), 14);
        const ExactFont half = exactFont(themeFont(12.5));
        QCOMPARE(half.scale, 0.5);
        QCOMPARE(half.font.pixelSize(), 25);
        QCOMPARE(requestedPixels(themeFont(16.5)), 16.5);
    }

    void halfPixelsAreDrawnAtTheirSize_data() {
        QTest::addColumn<Make>("make");
        QTest::newRow("label") << Make([](qreal pixels) -> QWidget* {
            auto* label = new ExactLabel(sample);
            label->setFont(themeFont(pixels));
            return label;
        });
        QTest::newRow("wrapped label") << Make([](qreal pixels) -> QWidget* {
            auto* label = new ExactLabel(sample);
            label->setWordWrap(true);
            label->setFont(themeFont(pixels));
            return label;
        });
        QTest::newRow("elided text") << Make([](qreal pixels) -> QWidget* {
            auto* text = new ElidedText(sample, 2, 1.5);
            text->setFont(themeFont(pixels));
            return text;
        });
        QTest::newRow("selectable text") << Make([](qreal pixels) -> QWidget* {
            auto* text = new SelectableText;
            text->setText(sample);
            text->setFont(themeFont(pixels));
            return text;
        });
    }
    void halfPixelsAreDrawnAtTheirSize() {
        QFETCH(Make, make);
        int reach[3] = {};
        const qreal sizes[3] = {12, 12.5, 13};
        for (int i = 0; i < 3; ++i) {
            std::unique_ptr<QWidget> widget(make(sizes[i]));
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, Qt::white);
            palette.setColor(QPalette::WindowText, Qt::black);
            widget->setPalette(palette);
            widget->setAutoFillBackground(true);
            widget->resize(600, 80);
            reach[i] = inkRight(widget.get());
        }
        QVERIFY2(reach[0] > 0, "nothing drawn");
        QVERIFY2(reach[0] < reach[1] && reach[1] < reach[2],
                 qPrintable(QStringLiteral("%1 < %2 < %3").arg(reach[0]).arg(reach[1]).arg(reach[2])));
    }

    // The line height follows the exact size too: a wrapped 12.5 px text is shorter than a 13 px one.
    void lineHeightsFollowTheExactSize() {
        ElidedText half(QStringLiteral("a\nb\nc\nd"), 4, 1.5);
        half.setFont(themeFont(12.5));
        ElidedText whole(QStringLiteral("a\nb\nc\nd"), 4, 1.5);
        whole.setFont(themeFont(13));
        QVERIFY(half.heightForWidth(300) < whole.heightForWidth(300));
        half.resize(300, half.heightForWidth(300));
        QCOMPARE(half.visibleLines(), QStringList({"a", "b", "c", "d"}));
    }

    // The key box selects and copies from the keyboard and the mouse.
    void selectableTextSelectsAndCopies() {
        SelectableText text;
        text.setFont(themeFont(12.5));
        text.setText(QStringLiteral("qv_live_0123456789"));
        text.resize(400, text.heightForWidth(400));
        text.show();
        QVERIFY(QTest::qWaitForWindowExposed(&text));
        text.setFocus();
        QTest::keyClick(&text, Qt::Key_End);
        QTest::keyClick(&text, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(&text, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(text.selectedText(), QStringLiteral("89"));
        QTest::keyClick(&text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("89"));
        QTest::mouseDClick(&text, Qt::LeftButton, {}, QPoint(30, text.height() / 2));
        QCOMPARE(text.selectedText(), text.text());
        // A drag from the start takes the first characters only.
        QTest::mousePress(&text, Qt::LeftButton, {}, QPoint(1, text.height() / 2));
        QTest::mouseMove(&text, QPoint(60, text.height() / 2));
        QTest::mouseRelease(&text, Qt::LeftButton, {}, QPoint(60, text.height() / 2));
        QVERIFY(!text.selectedText().isEmpty());
        QVERIFY(text.text().startsWith(text.selectedText()) && text.selectedText() != text.text());
    }
};

QUILVO_TEST_MAIN(TestExactText)
#include "tst_exact_text.moc"
