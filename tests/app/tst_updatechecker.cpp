// The update checker over a file:// update list and file:// installers, and
// the account's update-check signals.

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "TAuth.h"
#include "TUpdateChecker.h"

namespace {

// Feeds an update checker JSON lists and an installer written to a temporary directory, and
// watches its signals to see what it makes of them. The usual path is to set the list address,
// check, wait for the answer, start the update with an address from the list, wait for the
// installer to be written or refused, and then ask for it to be installed. Answers to a list or
// download come through the event loop, so those tests wait, while refusals known beforehand are
// expected at once. The downloaded installer has one fixed place in the cache, which is cleared
// after each test. The last test covers the account object instead, which only asks for checks.
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// One entry of an update list. The tests that only look at versions leave the address and hash
// empty.
QJsonObject record(const QString &version, bool compatible, const QString &url = {}, const QString &hash = {})
{
    return QJsonObject{{"version", version},
                       {"is_compatible", compatible},
                       {"inapp_installer_url", url},
                       {"inapp_installer_sha256", hash}};
}

} // namespace

class TestUpdateChecker : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // 16 bytes repeated 5000 times, 80,000 bytes in all. The expected hashes are computed from
    // this same array.
    QByteArray m_installer = QByteArray("installer bytes ").repeated(5000);

    // Replaces a file of the same name, so data rows can reuse names. The file is closed on
    // return, so a reader finds it complete; an empty path means it could not be opened.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(bytes);
        return path;
    }

    QUrl writeList(const QString &name, const QJsonArray &records)
    {
        return QUrl::fromLocalFile(writeFile(name, QJsonDocument(records).toJson()));
    }

    // A checker that has read a list with one record of this hash for the
    // installer file `installer.bin`.
    QString checkedInstallerUrl(TUpdateChecker &checker, const QString &hash)
    {
        // The installer is the same whatever hash is passed; only the record's claim about it
        // varies.
        const QString url = QUrl::fromLocalFile(writeFile(QStringLiteral("installer.bin"), m_installer)).toString();
        checker.setListUrl(writeList(QStringLiteral("one.json"), {record("9.0.0", true, url, hash)}));
        QSignalSpy available(&checker, &TUpdateChecker::updateAvailable);
        checker.checkForUpdates(true);
        // Runs the event loop until the update is announced. An empty result tells the caller that
        // this did not happen within five seconds.
        if (!available.wait(5000))
            return {};
        return url;
    }

private slots:
    void initTestCase()
    {
        // Moves the standard locations, the cache among them, away from the user's own folders.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // The checker takes its list address from this variable when constructed, so a value set
        // outside must not leak into the tests.
        qunsetenv("VORNE_UPDATE_LIST_URL");
    }

    void cleanup()
    {
        // Only the file name of the address matters to installerPath(), so this made-up address
        // leads to the same cache file as the tests' real one. Without the removal an installer
        // could carry over to the next row.
        QFile::remove(TUpdateChecker::installerPath(QStringLiteral("file:///x/installer.bin")));
    }

    // Without an address a manual check fails and an automatic one says
    // nothing; an address the checker may not read counts as none.
    void withoutAnAddress_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::newRow("none") << QUrl();
        QTest::newRow("plain http elsewhere") << QUrl(QStringLiteral("http://updates.example/list.json"));
        QTest::newRow("other scheme") << QUrl(QStringLiteral("ftp://updates.example/list.json"));
    }

    // Runs the automatic check first, so the single failure counted afterwards must come from the
    // manual one. No event loop runs in between: the failure has to be signalled before
    // checkForUpdates() returns.
    void withoutAnAddress()
    {
        QFETCH(QUrl, address);
        TUpdateChecker checker;
        checker.setListUrl(address);
        QSignalSpy failed(&checker, &TUpdateChecker::checkFailed);
        QSignalSpy available(&checker, &TUpdateChecker::updateAvailable);
        QSignalSpy none(&checker, &TUpdateChecker::noUpdateAvailable);
        checker.checkForUpdates(false);
        QCOMPARE(failed.count(), 0);
        checker.checkForUpdates(true);
        QCOMPARE(failed.count(), 1);
        // The signal carries the manual flag back to its receiver.
        QCOMPARE(failed.at(0).at(0).toBool(), true);
        QVERIFY(!checker.checkingForUpdates());
        QCOMPARE(available.count() + none.count(), 0);
    }

    void theEnvironmentNamesTheList()
    {
        qputenv("VORNE_UPDATE_LIST_URL", "file:///tmp/list-of-the-test.json");
        TUpdateChecker checker;
        // Unset right after construction: the address must have been read by then, and later tests
        // must not see it.
        qunsetenv("VORNE_UPDATE_LIST_URL");
        QCOMPARE(checker.listUrl(), QUrl(QStringLiteral("file:///tmp/list-of-the-test.json")));
    }

    // Only versions newer than the running one are kept; the availability
    // counts compatible ones only.
    void theListKeepsNewerVersions_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<bool>("available");
        const auto json = [](const QJsonArray &records) { return QJsonDocument(records).toJson(); };
        QTest::newRow("newer and older") << json({record("1.2.0", true), record("1.1.0.1", true)})
                                         << "available" << QStringList{"1.2.0"} << true;
        // The numbers are equal and the letter decides: 2c is newer than 2b, while 2b itself is
        // the running version and is dropped.
        QTest::newRow("same numbers, later letter") << json({record("1.1.0.2c", true), record("1.1.0.2b", true)})
                                                    << "available" << QStringList{"1.1.0.2c"} << true;
        // Incompatible versions are still listed and announced, yet isUpdateAvailable() stays
        // false.
        QTest::newRow("only incompatible") << json({record("2.0.0", false), record("2.1.0", false)})
                                           << "available" << QStringList{"2.0.0", "2.1.0"} << false;
        // An empty version counts as not newer, just like an older one.
        QTest::newRow("nothing newer") << json({record("1.0.0", true), record("", true)})
                                       << "none" << QStringList{} << false;
        QTest::newRow("empty list") << json({}) << "none" << QStringList{} << false;
        QTest::newRow("records under updates")
            << QJsonDocument(QJsonObject{{"updates", QJsonArray{record("3.0.0", true)}}}).toJson()
            << "available" << QStringList{"3.0.0"} << true;
        // Valid JSON without a list is a failure, unlike an empty list, which means that there is
        // no update.
        QTest::newRow("not a list") << QByteArray("{\"oops\": 1}") << "failed" << QStringList{} << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << "failed" << QStringList{} << false;
    }

    void theListKeepsNewerVersions()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, signal);
        QFETCH(QStringList, versions);
        QFETCH(bool, available);
        TUpdateChecker checker;
        checker.setProperty("version", QStringLiteral("1.1.0.2b"));
        checker.setListUrl(QUrl::fromLocalFile(writeFile(QStringLiteral("list.json"), list)));
        QSignalSpy availableSpy(&checker, &TUpdateChecker::updateAvailable);
        QSignalSpy noneSpy(&checker, &TUpdateChecker::noUpdateAvailable);
        QSignalSpy failedSpy(&checker, &TUpdateChecker::checkFailed);
        QSignalSpy busy(&checker, &TUpdateChecker::checkingForUpdatesChanged);
        checker.checkForUpdates(false);
        // Still busy on return, since the answer arrives later through the event loop.
        QVERIFY(checker.checkingForUpdates());
        // Waits on the sum of the three spies, so whichever signal comes ends the wait and an
        // unexpected one shows up in the next checks.
        QTRY_COMPARE(availableSpy.count() + noneSpy.count() + failedSpy.count(), 1);
        QVERIFY(!checker.checkingForUpdates());
        // Exactly two changes: busy at the start, idle at the end.
        QCOMPARE(busy.count(), 2);
        const QSignalSpy &fired = signal == "available" ? availableSpy : signal == "none" ? noneSpy : failedSpy;
        QCOMPARE(fired.count(), 1);
        QCOMPARE(fired.at(0).at(0).toBool(), false);
        QStringList got;
        // Compared in the order of the list, so the checker must keep that order.
        for (const QVariant &update : checker.updateVersions())
            got << update.toMap().value("version").toString();
        QCOMPARE(got, versions);
        QCOMPARE(checker.isUpdateAvailable(), available);
    }

    // The address is well formed but no file is there, so the failure comes from reading it and is
    // waited for.
    void aMissingListFails()
    {
        TUpdateChecker checker;
        checker.setListUrl(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("absent.json"))));
        QSignalSpy failed(&checker, &TUpdateChecker::checkFailed);
        checker.checkForUpdates(true);
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.at(0).at(0).toBool(), true);
    }

    // The download lands in the cache under the address's file name and is
    // trusted only when its SHA-256 is the record's; a record without a
    // 64-digit hash never is.
    void theDownloadIsTrustedOnlyWithItsHash_data()
    {
        // The bad hashes each break one condition: a well-formed hash of other bytes, none at all,
        // a correct beginning that is one digit short, and 64 characters of which the first is no
        // hexadecimal digit.
        QTest::addColumn<QString>("hash");
        QTest::addColumn<bool>("trusted");
        const QString right = sha256(m_installer);
        QTest::newRow("same hash") << right << true;
        // Hexadecimal digits may be in either case.
        QTest::newRow("same hash, upper case") << right.toUpper() << true;
        QTest::newRow("another file's hash") << sha256("another installer") << false;
        QTest::newRow("no hash") << QString() << false;
        QTest::newRow("63 digits") << right.left(63) << false;
        QTest::newRow("not hexadecimal") << QString(right).replace(0, 1, QLatin1Char('g')) << false;
    }

    void theDownloadIsTrustedOnlyWithItsHash()
    {
        QFETCH(QString, hash);
        QFETCH(bool, trusted);
        TUpdateChecker checker;
        QStringList revealed;
        // Stands in for showing the file to the user and records each path, so the test can tell
        // whether that step was reached.
        checker.setRevealer([&revealed](const QString &path) { revealed << path; });
        const QString url = checkedInstallerUrl(checker, hash);
        QVERIFY(!url.isEmpty());
        const QString target = TUpdateChecker::installerPath(url);
        QVERIFY(target.endsWith(QLatin1String("/installer.bin")));
        QVERIFY(target.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));

        // These spies are made after the list check, so they count only what the download causes.
        QSignalSpy written(&checker, &TUpdateChecker::installerWritten);
        QSignalSpy failed(&checker, &TUpdateChecker::installFailed);
        QSignalSpy progress(&checker, &TUpdateChecker::updateDownloadProgressChanged);
        checker.startUpdate(url);
        QTRY_COMPARE(written.count() + failed.count(), 1);
        QCOMPARE(written.count(), trusted ? 1 : 0);
        QCOMPARE(QFile::exists(target), trusted);
        // The partial file must be gone after success and failure alike.
        QVERIFY(!QFile::exists(target + ".part"));
        if (trusted) {
            QVERIFY(progress.count() >= 1);
            QCOMPARE(TUpdateChecker::fileSha256(target), sha256(m_installer));
        }
        // A refused download must also leave nothing for installUpdate() to show.
        QCOMPARE(checker.installUpdate(), trusted);
        QCOMPARE(revealed, trusted ? QStringList{target} : QStringList{});
    }

    void anAddressWithoutARecordIsRefused()
    {
        TUpdateChecker checker;
        const QString url = checkedInstallerUrl(checker, sha256(m_installer));
        QSignalSpy failed(&checker, &TUpdateChecker::installFailed);
        // The changed address is in no record, so there is no hash to hold it to; the refusal
        // comes before startUpdate() returns.
        checker.startUpdate(url + QStringLiteral(".other"));
        QCOMPARE(failed.count(), 1);
        QVERIFY(!checker.installUpdate());
    }

    // The installer already at hand is checked again before it is trusted,
    // and a file changed after the check is never shown.
    void anInstallerAtHandIsCheckedAgain()
    {
        TUpdateChecker checker;
        int reveals = 0;
        checker.setRevealer([&reveals](const QString &) { ++reveals; });
        const QString url = checkedInstallerUrl(checker, sha256(m_installer));
        const QString target = TUpdateChecker::installerPath(url);
        QSignalSpy written(&checker, &TUpdateChecker::installerWritten);
        QSignalSpy failed(&checker, &TUpdateChecker::installFailed);

        // Gives the first call a missing file to fail on, and clears the way for the copy below,
        // as QFile::copy() does not overwrite.
        QFile::remove(target);
        checker.installerVerified(url);
        QCOMPARE(failed.count(), 1);

        QFile::copy(m_dir.filePath(QStringLiteral("installer.bin")), target);
        checker.installerVerified(url);
        QCOMPARE(written.count(), 1);

        QFile file(target);
        QVERIFY(file.open(QIODevice::Append));
        file.write("tampered");
        // Closing flushes the added bytes, so the checker reads the changed file.
        file.close();
        // The file passed its check a moment ago, so this only fails if installUpdate() hashes it
        // again.
        QVERIFY(!checker.installUpdate());
        QCOMPARE(reveals, 0);
        checker.installerVerified(url);
        // The second failure in all: the first was the missing file, this one the changed
        // contents.
        QCOMPARE(failed.count(), 2);
    }

    void aCancelledDownloadLeavesNothing()
    {
        TUpdateChecker checker;
        const QString url = checkedInstallerUrl(checker, sha256(m_installer));
        QSignalSpy cancelled(&checker, &TUpdateChecker::updateCancelled);
        QSignalSpy written(&checker, &TUpdateChecker::installerWritten);
        checker.startUpdate(url);
        // Follows directly on the start, with no event loop in between, so the download is
        // cancelled before its replies are handled.
        checker.cancelUpdate();
        QCOMPARE(cancelled.count(), 1);
        // Gives late replies time to arrive; none may still produce an installer.
        QTest::qWait(100);
        QCOMPARE(written.count(), 0);
        QVERIFY(!QFile::exists(TUpdateChecker::installerPath(url) + ".part"));
        QVERIFY(!checker.installUpdate());
    }

    // The account asks for one automatic check per run once a receiver is
    // connected, and for a check on every refresh.
    void theAccountAsksForChecks()
    {
        TAuth auth(TAuth::Identity{}, false);
        // Lets anything queued by the constructor run while nobody is connected; the automatic
        // check must still reach a receiver that connects later.
        QCoreApplication::processEvents();
        QList<bool> received;
        connect(&auth, &TAuth::checkForUpdates, this, [&received](bool manual) { received << manual; });
        // A second receiver must not cause a second automatic check.
        connect(&auth, &TAuth::checkForUpdates, this, [](bool) {});
        // Connecting alone does not emit the signal; it comes later from the event loop.
        QCOMPARE(received, QList<bool>{});
        QTRY_COMPARE(received, QList<bool>{false});
        auth.refresh(true);
        auth.refresh(false);
        QTest::qWait(20);
        // The automatic check comes first, then one per refresh with the flag it was given. The
        // short wait before this would let a surplus request show up.
        QCOMPARE(received, (QList<bool>{false, true, false}));
        QCOMPARE(auth.isOnline(), false);
    }
};

// Needs an event loop but no display, so the application is created without a GUI.
QTEST_GUILESS_MAIN(TestUpdateChecker)
#include "tst_updatechecker.moc"
