// What an answer can make the program hold: texts cut to a display length, documents with too
// many values refused before they are parsed.

#include "core/display_text.h"
#include "core/json.h"
#include "test_main.h"

#include <QTest>

using namespace quilvo;

class TestJsonBounds : public QObject {
    Q_OBJECT

private slots:
    void textsAreCutForDisplay_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString ellipsis(QChar(0x2026));
        QTest::newRow("short, unchanged") << QStringLiteral("Nhảy") << QStringLiteral("Nhảy");
        QTest::newRow("exactly the limit") << QString(5, QLatin1Char('a')) << QString(5, QLatin1Char('a'));
        QTest::newRow("one over") << QString(6, QLatin1Char('a')) << QString(5, QLatin1Char('a')) + ellipsis;
        // U+1F483 (two UTF-16 units) straddles the limit: it goes whole.
        QTest::newRow("surrogate pair kept whole")
            << QStringLiteral("abcd\U0001F483xyz") << QStringLiteral("abcd") + ellipsis;
        QTest::newRow("Vietnamese") << QStringLiteral("Điệu nhảy") << QStringLiteral("Điệu ") + ellipsis;
    }

    void textsAreCutForDisplay() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(displayText(text, 5), shown);
        // The UTF-8 form gives the same, converting only what it keeps.
        const QByteArray utf8 = text.toUtf8();
        QCOMPARE(displayTextFromUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())), 5), shown);
    }

    void aMegabyteTextBecomesAShortOne() {
        // Multi-byte letters, so the byte cut falls inside one of them.
        const std::string huge = QString(1'000'000, QChar(0x1EC7)).toStdString(); // "ệ"
        const QString shown = displayTextFromUtf8(huge);
        QCOMPARE(shown.size(), displayTextLimit + 1);
        QCOMPARE(shown.left(3), QStringLiteral("ệệệ"));
        QVERIFY(shown.endsWith(QChar(0x2026)));

        const Json member{{"title", huge}, {"count", 120}};
        QCOMPARE(memberDisplayText(member, "title")->size(), displayTextLimit + 1);
        QCOMPARE(memberDisplayText(member, "count"), QStringLiteral("120"));
        QVERIFY(!memberDisplayText(member, "missing"));
        QCOMPARE(memberText(member, "title")->size(), 1'000'000); // the whole text stays readable
    }

    void documentsWithTooManyValuesAreRefused() {
        const auto zeros = [](qsizetype count) {
            QByteArray text = "[0";
            text.reserve(count * 2 + 2);
            for (qsizetype i = 1; i < count; ++i)
                text += ",0";
            return text + ']';
        };
        // The array itself is one value.
        QVERIFY(parseJson(zeros(maxJsonValues - 1)).has_value());
        QVERIFY(!parseJson(zeros(maxJsonValues)).has_value());
        // Commas and brackets inside texts are not values.
        const QByteArray text = "[\"" + QByteArray(maxJsonValues * 2, ',') + "\"]";
        QVERIFY(parseJson(text).has_value());
        QCOMPARE(jsonShape("{\"a\":[1,{\"b\":2}],\"c\":\"[,]\"}").values, 6);
    }
};

QUILVO_TEST_GUILESS_MAIN(TestJsonBounds)
#include "tst_json_bounds.moc"
