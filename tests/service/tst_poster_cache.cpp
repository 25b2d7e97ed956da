/*
 * Checks that posters written to a folder can be read back by service and job id, that the oldest
 * files go once the size limit is passed, and that an unusable folder causes plain failures
 * instead of errors. Each test works in its own QTemporaryDir, which deletes its content when it
 * goes out of scope. A miss and a failed read look the same to the caller: an empty QByteArray.
 */
#include "service/poster_cache.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace quilvo;

class TestPosterCache : public QObject {
    Q_OBJECT

private slots:
    void keepsPostersUnderNamesOfItsOwn() {
        QTemporaryDir dir;
        PosterCache cache(dir.filePath(QStringLiteral("posters")));
        const QString service = QStringLiteral("https://quilvo.vn");
        // Used directly as file names, these ids would add folders or climb out of the cache
        // folder.
        const QStringList ids{QStringLiteral("7"), QStringLiteral("../../evil"), QStringLiteral("a/b\\c:d"),
                              QStringLiteral("..")};
        // Everything is written before anything is read, and each content contains its id, so two
        // ids sharing a file would show up as a wrong poster.
        for (const QString& id : ids)
            QVERIFY(cache.write(service, id, id.toUtf8() + "-poster"));
        for (const QString& id : ids)
            QCOMPARE(cache.read(service, id), id.toUtf8() + "-poster");
        // Every file is a digest's name inside the folder, whatever the id held.
        const QStringList files = QDir(cache.folder()).entryList(QDir::Files);
        QCOMPARE(files.size(), ids.size());
        for (const QString& file : files)
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}\\.jpg$")).match(file).hasMatch(),
                     qPrintable(file));
        // The cache folder must be the sole entry, so no id placed a file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("posters")});
        // The same job of another service is another poster; an unknown one is none.
        QCOMPARE(cache.read(QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("7")), QByteArray());
        QCOMPARE(cache.read(service, QStringLiteral("8")), QByteArray());
    }

    void dropsTheOldestPastItsLimit() {
        QTemporaryDir dir;
        const QString service = QStringLiteral("https://quilvo.vn");
        {
            PosterCache cache(dir.path(), 1000);
            for (int i = 1; i <= 3; ++i) {
                QVERIFY(cache.write(service, QString::number(i), QByteArray(400, char('0' + i))));
                QFile written(cache.pathFor(service, QString::number(i)));
                // Setting a file time needs an open file, and ReadWrite opens it without emptying
                // it, as WriteOnly alone would.
                QVERIFY(written.open(QIODevice::ReadWrite));
                // The times lie 9, 8 and 7 seconds in the past. Files written in quick succession
                // could otherwise share a timestamp and leave the oldest undecided.
                QVERIFY(written.setFileTime(QDateTime::currentDateTime().addSecs(i - 10),
                                            QFileDevice::FileModificationTime));
            }
            // 1200 bytes against 1000: the first is gone, the newer two stay.
            QCOMPARE(cache.read(service, QStringLiteral("1")), QByteArray());
            QCOMPARE(cache.read(service, QStringLiteral("2")), QByteArray(400, '2'));
            QCOMPARE(cache.read(service, QStringLiteral("3")), QByteArray(400, '3'));
        }
        // A later run counts what the folder holds before it adds.
        PosterCache again(dir.path(), 1000);
        // Posters 2 and 3 already take 800 bytes, so the new 400 pass the limit of 1000. Poster 2
        // has the oldest time and goes, leaving two files with 800 bytes.
        QVERIFY(again.write(service, QStringLiteral("4"), QByteArray(400, '4')));
        QCOMPARE(again.read(service, QStringLiteral("2")), QByteArray());
        QCOMPARE(again.read(service, QStringLiteral("4")), QByteArray(400, '4'));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    void aFolderThatCannotBeMadeOnlyCostsTheCache() {
        QTemporaryDir dir;
        // A regular file stands where the parent folder would have to be, so creating
        // "file/posters" fails without relying on permissions.
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        PosterCache cache(dir.filePath(QStringLiteral("file/posters")));
        QVERIFY(!cache.write(QStringLiteral("s"), QStringLiteral("1"), "x"));
        QCOMPARE(cache.read(QStringLiteral("s"), QStringLiteral("1")), QByteArray());
    }
};

QUILVO_TEST_GUILESS_MAIN(TestPosterCache)
#include "tst_poster_cache.moc"
