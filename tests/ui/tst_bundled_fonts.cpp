// The bundled Be Vietnam Pro files: two faces before the first frame, all 18 after it, each once.

#include "test_main.h"
#include "text_sizes.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>

using namespace quilvo;

class TestBundledFonts : public QObject {
    Q_OBJECT

    static QStringList styles() { return QFontDatabase::styles(QString::fromLatin1(fontFamily)); }

private slots:
    void firstTheFirstFrameFacesThenAll() {
        const QString folder = QStringLiteral(QUILVO_FONTS_FOLDER);
        QVERIFY(styles().isEmpty());

        QVERIFY(registerBundledFonts(folder, BundledFonts::firstFrame));
        QCOMPARE(styles().size(), 2);
        QFont extraBold(QString::fromLatin1(fontFamily));
        extraBold.setWeight(QFont::ExtraBold);
        QCOMPARE(QFontInfo(extraBold).family(), QString::fromLatin1(fontFamily));

        QVERIFY(registerBundledFonts(folder, BundledFonts::all));
        QCOMPARE(styles().size(), 18);
        QVERIFY(!registerBundledFonts(folder, BundledFonts::all)); // nothing left to register
        QCOMPARE(styles().size(), 18);

        // A face the first frame did not need is there now, upright and italic.
        QFont lightItalic(QString::fromLatin1(fontFamily));
        lightItalic.setWeight(QFont::Light);
        lightItalic.setItalic(true);
        const QFontInfo info(lightItalic);
        QCOMPARE(info.family(), QString::fromLatin1(fontFamily));
        QVERIFY(info.italic());
        QCOMPARE(info.weight(), int(QFont::Light));
    }

    // A half-pixel size is asked for as it is (whole ones stay pixel sizes).
    void halfPixelSizesAreAskedForAsTheyAre() {
        for (const qreal size : {12.5, 13.5, 15.5, 16.5})
            QCOMPARE(quilvo::test::fontPixels(themeFont(size)), size);
        QCOMPARE(themeFont(14).pixelSize(), 14);
    }

    void onlyFontFilesAreRegistered() {
        QTemporaryDir folder;
        QVERIFY(QFile::copy(QStringLiteral(QUILVO_FONTS_FOLDER "/BeVietnamPro_300Light.ttf"),
                            folder.filePath(QStringLiteral("notes.txt"))));
        QVERIFY(QFile::copy(QStringLiteral(QUILVO_FONTS_FOLDER "/BeVietnamPro_300Light.ttf"),
                            folder.filePath(QStringLiteral("light.ttf.bak"))));
        QVERIFY(!registerBundledFonts(folder.path()));
        QVERIFY(QFile::copy(QStringLiteral(QUILVO_FONTS_FOLDER "/BeVietnamPro_300Light.ttf"),
                            folder.filePath(QStringLiteral("Light.TTF"))));
        QVERIFY(registerBundledFonts(folder.path()));
    }

    void aFolderWithoutFontsRegistersNothing() {
        QTemporaryDir empty;
        QVERIFY(!registerBundledFonts(empty.path()));
        QVERIFY(!registerBundledFonts(empty.filePath(QStringLiteral("missing"))));
    }
};

QUILVO_TEST_MAIN(TestBundledFonts)
#include "tst_bundled_fonts.moc"
