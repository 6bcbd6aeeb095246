// The system helpers of the window: where a window is placed, what the
// clipboard gives, the application's temporary files and the system facts
// read from the machine.

#include <QDBusConnection>
#include <QCursor>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <QtTest>

#include <opencv2/core/ocl.hpp>

#include "FileUtils.h"
#include "OSUtils.h"

// The desktop's file manager on the test's own session bus: records the
// addresses it is asked to show.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Called from the test's thread while ShowItems() may run on the manager's own thread. The
    // list is copied for the caller while the lock is still held, so the caller can compare it
    // without locking.
    QStringList shown() const
    {
        QMutexLocker lock(&m_mutex);
        return m_shown;
    }

public slots:
    // Reached over D-Bus, because the test registers the object with ExportAllSlots. The slot's
    // name and its two parameters, a string list and a string, form the signature a caller has to
    // match.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId)
        QMutexLocker lock(&m_mutex);
        // Appended and not replaced, so an unexpected second request shows up as an extra entry in
        // the comparison.
        m_shown += uris;
    }

private:
    // Mutable, because shown() is const and still has to lock.
    mutable QMutex m_mutex;
    QStringList m_shown;
};

// QtTest runs the private slots in the order they are declared. A slot ending in _data fills a
// table, and the slot of the same name without that ending then runs once for each row. The
// override cursor and the temporary files belong to the whole application, so the tests that use
// them have to clear them for the ones that follow.
class TestOSUtils : public QObject
{
    Q_OBJECT

    QProcess m_bus;

private slots:
    // A private session bus, so the file manager's answer is the test's.
    void initTestCase()
    {
        // --nofork keeps the daemon as the direct child of m_bus, so that killing the process ends
        // the bus. --print-address makes it write its address to standard output, which is read
        // below. This has to happen before anything asks for QDBusConnection::sessionBus(), since
        // Qt connects once and keeps that connection.
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address")});
        // The address is a line of text, so its newline is trimmed off. If the daemon does not
        // start or says nothing within five seconds, the variable points to a socket that does not
        // exist: the user's real session bus is never used, and the file manager test skips
        // itself.
        if (m_bus.waitForStarted(5000) && m_bus.waitForReadyRead(5000))
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    }

    void cleanupTestCase()
    {
        // The daemon runs until it is told to stop. Waiting afterwards lets the process finish
        // before the QProcess member is destroyed.
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }

    // Each row gives a wanted rectangle, the screens with the primary one first, and the rectangle
    // that must result.
    void placedGeometry_data()
    {
        QTest::addColumn<QRect>("asked");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("placed");

        const QRect hd(0, 0, 1920, 1080);
        const QRect right(1920, 0, 2560, 1440);
        // The default window of 1280 x 800 in the middle of the first screen: (1920 - 1280) / 2 =
        // 320 and (1080 - 800) / 2 = 140.
        const QRect centred(320, 140, 1280, 800);
        QTest::newRow("empty: centred") << QRect() << QList<QRect>{hd} << centred;
        // A position without a size counts as no rectangle at all, so the 100, 100 is dropped too.
        QTest::newRow("zero size at a place: centred") << QRect(100, 100, 0, 0) << QList<QRect>{hd} << centred;
        QTest::newRow("on the screen: kept") << QRect(50, 60, 1400, 900) << QList<QRect>{hd} << QRect(50, 60, 1400, 900);
        QTest::newRow("on the second screen: kept") << QRect(2000, 100, 1300, 800) << QList<QRect>{hd, right}
                                                    << QRect(2000, 100, 1300, 800);
        // The same rectangle as in the row above, but without the screen that starts at x = 1920.
        // Its size is dropped along with its place: the result is 1280 x 800 and not 1300 x 800.
        QTest::newRow("screen gone: centred on the primary") << QRect(2000, 100, 1300, 800) << QList<QRect>{hd}
                                                             << centred;
        // Only 1920 - 1880 = 40 pixels of the width lie on the screen, too little to keep the
        // place.
        QTest::newRow("a sliver shown: centred") << QRect(1880, 100, 1300, 800) << QList<QRect>{hd} << centred;
        // From y = -790 a height of 800 leaves just the lowest 10 rows visible, and the top edge
        // by which a window is dragged is out of reach.
        QTest::newRow("above the top: centred") << QRect(100, -790, 1300, 800) << QList<QRect>{hd} << centred;
        // Here 1300 - 600 = 700 pixels of the width are visible and the top edge is on the screen,
        // so being partly outside is accepted.
        QTest::newRow("partly off, header reachable: kept") << QRect(-600, 200, 1300, 800) << QList<QRect>{hd}
                                                            << QRect(-600, 200, 1300, 800);
        // 1280 x 800 does not fit into 1024 x 700, so the window takes exactly the screen's
        // rectangle and does not start at negative coordinates.
        QTest::newRow("primary smaller than the window") << QRect() << QList<QRect>{QRect(0, 0, 1024, 700)}
                                                         << QRect(0, 0, 1024, 700);
        // The primary screen is the first in the list, not the one at 0, 0. The offset of its
        // origin is added to the centred place: 1920 + 320 = 2240.
        QTest::newRow("primary not at the origin") << QRect() << QList<QRect>{QRect(1920, 0, 1920, 1080), hd}
                                                   << QRect(2240, 140, 1280, 800);
    }

    void placedGeometry()
    {
        QFETCH(QRect, asked);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, placed);
        // The screens are passed in as plain rectangles, so layouts with two monitors or a missing
        // one are tested whatever the machine has.
        QCOMPARE(OSUtils::placedGeometry(asked, screens), placed);
    }

    void theWindowItLivesInTakesTheGeometry()
    {
        // The window is never shown; its geometry can be set and read without that.
        QWindow window;
        OSUtils utils(&window);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        utils.setGeometry(QRect());
        // An empty rectangle must go through the same placement as in the table above, using the
        // area of the primary screen that panels leave free.
        QCOMPARE(utils.geometry(), OSUtils::placedGeometry(QRect(), {available}));

        // A stored rectangle comes back unchanged, so it never creeps.
        const QRect stored(available.x() + 10, available.y() + 20, 400, 300);
        // The offset of 10, 20 and the small size keep the rectangle within the available area, so
        // it must be taken as it is.
        utils.setGeometry(stored);
        QCOMPARE(utils.geometry(), stored);
        // What was read is written back, as happens when a window is saved and restored. If
        // reading counted the window frame and writing did not, the place would shift by the frame
        // each time.
        utils.setGeometry(utils.geometry());
        QCOMPARE(utils.geometry(), stored);
        QCOMPARE(utils.devicePixelRatio(), window.devicePixelRatio());
    }

    void clearCursorDropsEveryOverrideCursor()
    {
        // Override cursors form a stack. After these two calls, taking off just the top one would
        // bring back the size-all cursor, so clearCursor() has to empty the whole stack.
        QGuiApplication::setOverrideCursor(Qt::SizeAllCursor);
        QGuiApplication::setOverrideCursor(Qt::SplitHCursor);
        OSUtils::clearCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
        OSUtils::clearCursor();   // nothing to drop
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // What setCursor and changeCursor put over the windows, as the
    // application's override cursor: shape, image size and hotspot.
    void setAndChangeCursor_data()
    {
        // An invalid "second" means that changeCursor() is not called, and an invalid "imageSize"
        // that the result is a plain shape whose pixmap and hotspot are not compared.
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::addColumn<int>("shape");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<QPoint>("hotSpot");
        const QVariant image(QStringLiteral("qrc:/osutils/cursor.png"));
        const QVariant sizeAll(int(Qt::SizeAllCursor));
        // The hotspot is half the image's size: 24 / 2 = 12 and 16 / 2 = 8.
        QTest::newRow("image, hotspot at the centre") << image << QVariant() << int(Qt::BitmapCursor) << QSize(24, 16) << QPoint(12, 8);
        QTest::newRow("shape") << sizeAll << QVariant() << int(Qt::SizeAllCursor) << QSize() << QPoint();
        QTest::newRow("image changed to a shape") << image << sizeAll << int(Qt::SizeAllCursor) << QSize() << QPoint();
        QTest::newRow("shape changed to an image") << sizeAll << image << int(Qt::BitmapCursor) << QSize(24, 16) << QPoint(12, 8);
    }

    void setAndChangeCursor()
    {
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        QFETCH(int, shape);
        QFETCH(QSize, imageSize);
        QFETCH(QPoint, hotSpot);
        OSUtils::setCursor(first);
        if (second.isValid())
            OSUtils::changeCursor(second);
        // Qt returns a pointer to the cursor on top of the stack, or null when there is none. It
        // is valid only while that cursor stays there, so all comparisons come before
        // clearCursor().
        const QCursor *shown = QGuiApplication::overrideCursor();
        QVERIFY(shown);
        QCOMPARE(int(shown->shape()), shape);
        if (imageSize.isValid()) {
            QCOMPARE(shown->pixmap().size(), imageSize);
            QCOMPARE(shown->hotSpot(), hotSpot);
        }
        OSUtils::clearCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Several cursors set and changed in a row: one clear leaves none, and a
    // change without a cursor set puts one there.
    void clearCursorRemovesWhatSetAndChangePut()
    {
        // Qt's own changeOverrideCursor() has no effect while no override cursor is set, so
        // changeCursor() has to put one there in that case.
        OSUtils::changeCursor(int(Qt::PointingHandCursor));
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        OSUtils::setCursor(QStringLiteral("qrc:/osutils/cursor.png"));
        OSUtils::setCursor(int(Qt::SizeHorCursor));
        // The last call decides the shape that is shown, whatever was set before it.
        OSUtils::changeCursor(int(Qt::SizeVerCursor));
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::SizeVerCursor);
        OSUtils::clearCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Only the program's own images and real shapes: a file path, a missing
    // resource or a number that is no shape leaves the cursor alone.
    void refusedCursorsChangeNothing_data()
    {
        QTest::addColumn<QVariant>("cursor");
        QTest::newRow("file URL") << QVariant(QStringLiteral("file:///usr/share/pixmaps/debian-logo.png"));
        QTest::newRow("plain path") << QVariant(QStringLiteral("/tmp/cursor.png"));
        QTest::newRow("missing resource") << QVariant(QStringLiteral("qrc:/osutils/none.png"));
        // BitmapCursor is a value of the shape enumeration, but it says that the cursor has a
        // picture. A bare number brings none, so it is refused as well.
        QTest::newRow("bitmap shape") << QVariant(int(Qt::BitmapCursor));
        QTest::newRow("beyond the shapes") << QVariant(99);
        QTest::newRow("nothing") << QVariant();
    }

    void refusedCursorsChangeNothing()
    {
        QFETCH(QVariant, cursor);
        // cursorFor() is the step that turns a value into a cursor; an empty result means refusal.
        QVERIFY(!OSUtils::cursorFor(cursor));
        // Refusal is tried from both starting points: with no cursor set, none may appear, and
        // with the cross set, changeCursor() must leave the cross in place.
        OSUtils::setCursor(cursor);
        QVERIFY(!QGuiApplication::overrideCursor());
        OSUtils::setCursor(int(Qt::CrossCursor));
        OSUtils::changeCursor(cursor);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        OSUtils::clearCursor();
    }

    // Without an OpenCL device or a driver that counts its memory there is
    // no graphics memory to report; this build is never Windows on Arm.
    void noGraphicsDeviceNoMemory()
    {
        // OpenCL may be installed with a platform that has no device, so the devices of each
        // platform are counted and the presence of OpenCL alone does not skip the test.
        if (cv::ocl::haveOpenCL()) {
            std::vector<cv::ocl::PlatformInfo> platforms;
            cv::ocl::getPlatfomsInfo(platforms);
            for (const cv::ocl::PlatformInfo &platform : platforms) {
                if (platform.deviceNumber() > 0)
                    QSKIP("This machine has an OpenCL device.");
            }
        }
        const QDir drm(QStringLiteral("/sys/class/drm"));
        // The pattern also takes connectors such as card0-DP-1. They do no harm here, since only
        // an entry whose device has the memory counter leads to the skip.
        for (const QString &card : drm.entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::System)) {
            if (QFile::exists(drm.filePath(card) + QStringLiteral("/device/mem_info_vram_total")))
                QSKIP("A driver of this machine counts its video memory.");
        }
        // QCOMPARE compares doubles relative to the smaller one, so against 0.0 nothing but
        // exactly zero passes.
        QCOMPARE(OSUtils::maxGpuVram(), 0.0);
        QVERIFY(!OSUtils::isArmWin());
    }

    void mousePositionIsThePointersOnTheScreen()
    {
        const QPoint inside = QGuiApplication::primaryScreen()->geometry().center();
        // Some platforms ignore a request to move the pointer. The position is read back first, so
        // that the test skips there and does not blame mousePosition().
        QCursor::setPos(inside);
        if (QCursor::pos() != inside)
            QSKIP("This platform does not move the pointer");
        QCOMPARE(OSUtils::mousePosition(), inside);
    }

    void clipboardFilesAreTheImageFilesAmongItsUrls()
    {
        QTemporaryDir dir;
        // The capital extension checks that the file type is recognised whatever its case.
        const QString image = dir.filePath(QStringLiteral("photo.JPG"));
        const QString text = dir.filePath(QStringLiteral("notes.txt"));
        for (const QString &path : {image, text}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Both files hold a single letter, so the image can only be recognised by its name and
            // not by its content.
            file.write("x");
        }
        QMimeData data;
        // Five addresses go in and one path comes out: the text file, the file that does not
        // exist, the web address and the folder are dropped.
        data.setUrls({QUrl::fromLocalFile(image), QUrl::fromLocalFile(text),
                      QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.jpg"))),
                      QUrl(QStringLiteral("https://example.org/a.jpg")), QUrl::fromLocalFile(dir.path())});
        QCOMPARE(OSUtils::imagePaths(&data), QStringList{image});

        QMimeData nothing;
        // Text that is neither an address nor pixels gives an empty list, and so does a null
        // pointer.
        nothing.setText(QStringLiteral("just text"));
        QCOMPARE(OSUtils::imagePaths(&nothing), QStringList());
        QCOMPARE(OSUtils::imagePaths(nullptr), QStringList());
    }

    void clipboardPixelsBecomeNumberedFilesUntilCleared()
    {
        // Files left by an earlier run would shift the numbers, so the count has to start from an
        // empty state.
        OSUtils::clearTempFiles();
        // Width and height differ, so swapped sides would be noticed when the file is read back.
        QImage pixels(7, 5, QImage::Format_RGB32);
        pixels.fill(QColor(10, 200, 30));
        QMimeData data;
        data.setImageData(pixels);

        // Each call writes a new file, even for the same pixels: the first gets number 1, the
        // second number 2. A path already handed out is therefore not overwritten by the next
        // paste.
        const QStringList first = OSUtils::imagePaths(&data);
        const QStringList second = OSUtils::imagePaths(&data);
        QCOMPARE(first, QStringList{OSUtils::tempDirectory() + QStringLiteral("/XQJD_Clipboard_1.png")});
        QCOMPARE(second, QStringList{OSUtils::tempDirectory() + QStringLiteral("/XQJD_Clipboard_2.png")});
        const QImage written(first.first());
        QCOMPARE(written.size(), pixels.size());
        // PNG keeps colours without loss, so the pixel must match exactly.
        QCOMPARE(written.pixelColor(3, 2), QColor(10, 200, 30));

        // The thumbnails are the session's: only the other temporary files go.
        QVERIFY(QDir().mkpath(OSUtils::thumbnailTempDirectory()));
        OSUtils::clearTempFiles();
        QVERIFY(!QFile::exists(first.first()));
        QVERIFY(!QFile::exists(second.first()));
        QVERIFY(QFileInfo(OSUtils::thumbnailTempDirectory()).isDir());
        // With the numbered files gone, the count begins at 1 again and the same name is given out
        // as the first time.
        QCOMPARE(OSUtils::imagePaths(&data), first);
    }

    void fileExists_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exists");
        // VORNE_TEST_SOURCE_DIR is a string literal set by the build and joined to the file name
        // at compile time. This source file serves as a file that is known to exist.
        QTest::newRow("file") << QStringLiteral(VORNE_TEST_SOURCE_DIR "/tst_osutils.cpp") << true;
        QTest::newRow("folder") << QStringLiteral(VORNE_TEST_SOURCE_DIR) << true;
        // The same file as an address: the scheme has to be taken off before the disk is asked.
        QTest::newRow("file URL") << QUrl::fromLocalFile(QStringLiteral(VORNE_TEST_SOURCE_DIR "/tst_osutils.cpp")).toString()
                                  << true;
        QTest::newRow("missing") << QStringLiteral(VORNE_TEST_SOURCE_DIR "/missing.jpg") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void fileExists()
    {
        QFETCH(QString, path);
        QFETCH(bool, exists);
        QCOMPARE(OSUtils::fileExists(path), exists);
    }

    void getFileSize_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("size");
        const QString source = QStringLiteral(VORNE_TEST_SOURCE_DIR "/tst_osutils.cpp");
        // Read from the disk at run time, so that editing this file does not break the
        // expectation.
        const qint64 bytes = QFileInfo(source).size();
        QTest::newRow("file") << source << bytes;
        QTest::newRow("file URL") << QUrl::fromLocalFile(source).toString() << bytes;
        QTest::newRow("missing") << QStringLiteral(VORNE_TEST_SOURCE_DIR "/missing.jpg") << qint64(0);
        // A folder gives 0 and not the size that the file system reports for the directory entry
        // itself.
        QTest::newRow("folder") << QStringLiteral(VORNE_TEST_SOURCE_DIR) << qint64(0);
        QTest::newRow("empty") << QString() << qint64(0);
    }

    void getFileSize()
    {
        QFETCH(QString, path);
        QFETCH(qint64, size);
        // Guards the table itself. If the source file were not found, the expected size would be 0
        // and would equal the 0 returned for a missing file, so the comparison below would pass
        // without showing anything. Rows whose path ends in .cpp must therefore expect a size
        // other than 0.
        QVERIFY(size != 0 || path.isEmpty() || !path.endsWith(QLatin1String(".cpp")));
        QCOMPARE(FileUtils::getFileSize(path), size);
    }

    void aiProcessorsFollowTheDeviceIds_data()
    {
        QTest::addColumn<QStringList>("gpus");
        QTest::addColumn<QStringList>("names");
        const QString a = QStringLiteral("Radeon"), b = QStringLiteral("Arc");
        QTest::newRow("no graphics device") << QStringList() << QStringList{"Auto", "CPU"};
        // The entry for all devices comes after the last one and only when there is at least one.
        // With one device the list has four entries and "All GPUs" has id 3 - 2 = 1; with two it
        // has id 4 - 2 = 2. That id is always the number of devices.
        QTest::newRow("one, then all of them") << QStringList{a} << QStringList{"Auto", "CPU", a, "All GPUs"};
        QTest::newRow("two, then all of them") << QStringList{a, b} << QStringList{"Auto", "CPU", a, b, "All GPUs"};
    }

    void aiProcessorsFollowTheDeviceIds()
    {
        QFETCH(QStringList, gpus);
        QFETCH(QStringList, names);
        QCOMPARE(OSUtils::aiProcessors(gpus), names);
        // Entry i is device id i - 2: "CPU" is -1.
        QCOMPARE(OSUtils::aiProcessors(gpus).indexOf(QStringLiteral("CPU")) - 2, -1);
    }

    void thisMachinesProcessorsAndSystem()
    {
        // The engine runs on the processor: no graphics device is offered,
        // whatever the machine has.
        QCOMPARE(OSUtils::getAIProcessors(), (QStringList{"Auto", "CPU"}));
        QCOMPARE(OSUtils::isAppleProcessor(), false);
        // The part before the first dot has to be a number, for example 22 in "22.04". An empty
        // version fails too, because toInt() then sets the flag to false.
        bool number = false;
        OSUtils::operatingSystemVersion().section(QLatin1Char('.'), 0, 0).toInt(&number);
        QVERIFY2(number, qPrintable(OSUtils::operatingSystemVersion()));
    }

    // A missing file is told once and the file manager is not asked; an
    // existing one is handed to the file manager as its address; without a
    // file manager the failure is told once.
    void showFileInGraphicalShell()
    {
        // True only if initTestCase() got an address from the daemon.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no dbus-daemon for a private session bus");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The space in the name makes the path and its encoded address differ, which the
        // comparison of the shown address relies on.
        const QString file = dir.filePath(QStringLiteral("photo one.jpg"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("x");
        out.close();

        OSUtils utils;
        // Both signals are counted through the whole test, so every step also shows that the other
        // signal did not fire again.
        QSignalSpy missing(&utils, &OSUtils::fileMissing);
        QSignalSpy failed(&utils, &OSUtils::showFileError);

        // No file manager on the bus yet.
        utils.showFileInGraphicalShell(file);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), file);
        QCOMPARE(missing.count(), 0);

        const QString gone = dir.filePath(QStringLiteral("gone.jpg"));
        utils.showFileInGraphicalShell(gone);
        QCOMPARE(missing.count(), 1);
        QCOMPARE(missing.at(0).at(0).toString(), gone);
        QCOMPARE(failed.count(), 1);

        // The file manager answers on a connection and thread of its own.
        QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fm"));
        // The counts are read right after each call without an event loop in between. If the call
        // waits for its answer in the test's thread, an object living in that thread could not
        // reply; the manager's own thread can.
        QThread thread;
        FakeFileManager manager;
        manager.moveToThread(&thread);
        thread.start();
        // The object is registered before the service name, so whoever finds the name also finds
        // the object behind it.
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

        // This time an address is passed. toString() shows the space as it is, while the address
        // handed on must be fully encoded, with "photo%20one.jpg" at its end.
        utils.showFileInGraphicalShell(QUrl::fromLocalFile(file).toString());
        QCOMPARE(manager.shown(), QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
        QCOMPARE(missing.count(), 1);
        QCOMPARE(failed.count(), 1);

        // Taken off the bus first, so that no further request reaches the manager while it changes
        // threads.
        service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
        QThread *const here = QThread::currentThread();
        // An object can only be moved away by the thread it lives in, so the move runs there. The
        // blocking call returns once the manager is back in the test's thread, where it is later
        // destroyed. It has to come before quit(), since a stopped event loop would never run it.
        QMetaObject::invokeMethod(&manager, [&manager, here] { manager.moveToThread(here); },
                                  Qt::BlockingQueuedConnection);
        thread.quit();
        // The thread must have ended before its QThread object is destroyed at the end of this
        // function.
        thread.wait();
    }

    // A folder is made with the folders above it, from a path or a file
    // address (a space and a non-ASCII letter included); a place under a
    // regular file cannot hold one.
    void makeFolderMakesTheWholePath()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString nested = dir.filePath(QStringLiteral("Down loads/\u00e9t\u00e9/x"));
        QVERIFY(OSUtils::makeFolder(nested));
        QVERIFY(QFileInfo(nested).isDir());
        // A folder that is already there counts as success, so callers need not check first.
        QVERIFY(OSUtils::makeFolder(nested));
        const QString byAddress = dir.filePath(QStringLiteral("by address/y"));
        QVERIFY(OSUtils::makeFolder(QUrl::fromLocalFile(byAddress).toString()));
        QVERIFY(QFileInfo(byAddress).isDir());

        QFile file(dir.filePath(QStringLiteral("plain")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // One of the parents is a regular file, so the path cannot be made.
        QVERIFY(!OSUtils::makeFolder(dir.filePath(QStringLiteral("plain/sub"))));
        // The path exists but is not a folder, so existence alone must not count as success.
        QVERIFY(!OSUtils::makeFolder(file.fileName()));
        QVERIFY(!OSUtils::makeFolder(QString()));
    }

    // Only an existing folder, or the folder of an existing file, is handed
    // to the desktop.
    void openFolderRefusesWhatIsNotThere_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << QString();
        // The slash at the end makes this a folder's path; the next row names a file whose folder
        // is missing as well.
        QTest::newRow("missing folder") << QStringLiteral("/nonexistent-folder-of-the-test/");
        QTest::newRow("missing file") << QStringLiteral("file:///nonexistent-folder-of-the-test/a.jpg");
    }

    void openFolderRefusesWhatIsNotThere()
    {
        QFETCH(QString, path);
        // All rows are refused ones, so the test never opens a window on the desktop.
        QCOMPARE(OSUtils::openFolder(path), false);
    }

    // The facts come from the machine, not from a table of ours.
    void systemFactsAreTheMachines()
    {
        QDir drm(QStringLiteral("/sys/class/drm"));
        // The filter keeps card0 but drops its connectors, such as card0-DP-1, which would
        // otherwise be counted as further devices.
        const QStringList cards = drm.entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::System)
                                      .filter(QRegularExpression(QStringLiteral("^card\\d+$")));
        QCOMPARE(OSUtils::gpuList().size(), cards.size());
        // The processor choices follow the device ids from -2: automatic, the
        // CPU, each graphics device, all of them when there is any.
        const QStringList gpus = OSUtils::gpuList();
        const QStringList processors = OSUtils::getAIProcessors();
        QCOMPARE(processors.mid(0, 2), (QStringList{QStringLiteral("Auto"), QStringLiteral("CPU")}));
        QCOMPARE(processors.mid(2, gpus.size()), gpus);
        QCOMPARE(processors.size(), gpus.isEmpty() ? 2 : gpus.size() + 3);
        if (!gpus.isEmpty())
            QCOMPARE(processors.last(), QStringLiteral("All GPUs"));

        QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
        QVERIFY(cpuinfo.open(QIODevice::ReadOnly));
        const QString info = QString::fromLatin1(cpuinfo.readAll());
        // The dot does not match a line break, so the capture ends with the line, and the first
        // processor listed is the one taken. Some architectures have no such line; there the name
        // only has to be something.
        const QRegularExpressionMatch model = QRegularExpression(QStringLiteral("model name\\s*:\\s*(.*)")).match(info);
        if (model.hasMatch())
            QCOMPARE(OSUtils::cpuName(), model.captured(1).trimmed());
        else
            QVERIFY(!OSUtils::cpuName().isEmpty());

        QFile meminfo(QStringLiteral("/proc/meminfo"));
        QVERIFY(meminfo.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch total =
            QRegularExpression(QStringLiteral("MemTotal:\\s*(\\d+) kB")).match(QString::fromLatin1(meminfo.readAll()));
        QVERIFY(total.hasMatch());
        // The file counts in units of 1024 bytes, so dividing by 1024 twice gives GiB: 16384000 kB
        // become 15.625. The tolerance of 0.01 allows for rounding.
        QVERIFY(qAbs(OSUtils::getCpuMemory() - total.captured(1).toDouble() / (1024.0 * 1024.0)) < 0.01);

        QVERIFY(!OSUtils::operatingSystemVersion().isEmpty());
        QVERIFY(OSUtils::maxGpuVram() >= 0);
        // Exactly 32 lowercase hexadecimal digits, without dashes or a line break. The temporary
        // OSUtils has no window, so the id must not depend on one.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(OSUtils().machineId()).hasMatch());
    }
};

// Creates the GUI application before the tests run; screens, cursors and windows need it. The moc
// file is included below because the classes with Q_OBJECT are defined in this source file and not
// in a header.
QTEST_MAIN(TestOSUtils)
#include "tst_osutils.moc"
