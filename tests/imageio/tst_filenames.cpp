// File names as the file system's bytes: every name survives the trip
// through text, and the files behind names that are not UTF-8 are found.

#include <QTemporaryDir>
#include <QtTest>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileNames.h"

class TestFileNames : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void filesBehindTheNames();
};

void TestFileNames::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");   // readable(decode(bytes))

    QTest::newRow("ascii") << QByteArray("photos/a b.jpg") << QStringLiteral("photos/a b.jpg");
    QTest::newRow("utf-8") << QByteArray("caf\xC3\xA9/\xF0\x9F\x93\xB7.jpg") << QStringLiteral("café/📷.jpg");
    QTest::newRow("latin-1 byte") << QByteArray("caf\xE9.jpg") << QStringLiteral("caf\\xE9.jpg");
    QTest::newRow("cut short at the end") << QByteArray("a\xC3") << QStringLiteral("a\\xC3");
    QTest::newRow("cut short before ascii") << QByteArray("\xE2\x82x") << QStringLiteral("\\xE2\\x82x");
    QTest::newRow("stray continuation") << QByteArray("\x80\xBF") << QStringLiteral("\\x80\\xBF");
    // an overlong "/" must not become a folder separator
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF" "b") << QStringLiteral("a\\xC0\\xAFb");
    // the UTF-8 form of a kept byte's own code unit is not UTF-8 either
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xB3\xA9") << QStringLiteral("\\xED\\xB3\\xA9");
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QStringLiteral("\\xF4\\x90\\x80\\x80");
    QTest::newRow("valid after invalid") << QByteArray("\xFF\xC3\xA9") << QStringLiteral("\\xFFé");
}

void TestFileNames::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString text = FileNames::decode(bytes);
    QCOMPARE(FileNames::encode(text), bytes);
    QCOMPARE(FileNames::readable(text), shown);
    // Valid UTF-8 reads as Qt reads it, and text from elsewhere encodes as Qt encodes it.
    if (!shown.contains(QLatin1String("\\x"))) {
        QCOMPARE(text, QString::fromUtf8(bytes));
        QCOMPARE(FileNames::encode(QString::fromUtf8(bytes)), bytes);
    }
    // Joining and cleaning paths keeps the bytes.
    QCOMPARE(FileNames::encode(FileNames::absolute(QStringLiteral("/x/./y/../") + text)), "/x/" + bytes);
}

void TestFileNames::filesBehindTheNames()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    const QByteArray native = QFile::encodeName(root);

    // A folder and a file whose names are not UTF-8, made through the text.
    const QString folder = root + QStringLiteral("/in/") + FileNames::decode("d\xE9j\xE0");
    QVERIFY(FileNames::mkpath(folder));
    QVERIFY(FileNames::mkpath(folder));   // already there
    struct stat info {};
    QCOMPARE(::stat((native + "/in/d\xE9j\xE0").constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));

    const QByteArray file = native + "/in/d\xE9j\xE0/caf\xE9.JPG";
    FILE *out = std::fopen(file.constData(), "wb");
    QVERIFY(out);
    std::fputs("four", out);
    std::fclose(out);
    QVERIFY(::symlink("d\xE9j\xE0/caf\xE9.JPG", (native + "/in/link.jpg").constData()) == 0);
    QVERIFY(::symlink("nowhere.jpg", (native + "/in/gone.jpg").constData()) == 0);
    QVERIFY(::symlink("d\xE9j\xE0", (native + "/in/folder.link").constData()) == 0);

    const FileNames::Info found(FileNames::decode(file));
    QVERIFY(found.exists() && found.isFile() && !found.isDir() && found.isReadable());
    QCOMPARE(found.size(), 4);
    QVERIFY(FileNames::Info(folder).isDir());
    QVERIFY(!FileNames::Info(root + QStringLiteral("/in/gone.jpg")).exists());
    QVERIFY(FileNames::isLink(root + QStringLiteral("/in/gone.jpg")));
    QVERIFY(!FileNames::isLink(folder));
    // A file where a folder would go is not made a folder.
    QVERIFY(!FileNames::mkpath(FileNames::decode(file) + QStringLiteral("/sub")));

    QFile opened;
    QVERIFY(FileNames::openForReading(opened, FileNames::decode(file)));
    QCOMPARE(opened.readAll(), QByteArray("four"));

    // Listed like a folder iterator over files: the name as it is, links to
    // files, no link that leads nowhere, no hidden name, no folder entered
    // through a link; below only when recursive.
    FILE *hidden = std::fopen((native + "/in/.hidden.jpg").constData(), "wb");
    QVERIFY(hidden);
    std::fclose(hidden);
    const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("png")};
    QStringList top = FileNames::listFiles(root + QStringLiteral("/in/"), extensions, false);
    QCOMPARE(top, QStringList{root + QStringLiteral("/in/link.jpg")});
    QStringList all = FileNames::listFiles(root + QStringLiteral("/in"), extensions, true);
    all.sort();
    QCOMPARE(all, (QStringList{FileNames::decode(file), root + QStringLiteral("/in/link.jpg")}));
    QVERIFY(FileNames::listFiles(root + QStringLiteral("/in"), {QStringLiteral("png")}, true).isEmpty());

    // QTemporaryDir cannot remove what it cannot name.
    ::unlink(file.constData());
    ::rmdir((native + "/in/d\xE9j\xE0").constData());
}

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
