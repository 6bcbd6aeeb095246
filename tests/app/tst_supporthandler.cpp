// The support handler's reporting of a submission: every ticket, sent or
// not, shows as one start and one end of `busy`, which the window's status
// view is opened by.
#include <QSignalSpy>
#include <QTest>

#include "SupportHandler.h"

class TestSupportHandler : public QObject
{
    Q_OBJECT
private slots:
    void submissionWithoutServiceStartsAndEnds()
    {
        SupportHandler handler(QString(), false);
        QSignalSpy busy(&handler, &SupportHandler::busyChanged);
        handler.submitTicket("a@b.c", "Title", "Text", "", "/tmp/attachments.tar");
        QCOMPARE(busy.count(), 1);
        QVERIFY(handler.busy());
        QVERIFY(handler.haveAttachment());
        // A second ticket while one runs changes nothing.
        handler.submitTicket("a@b.c", "Other", "Text", "", "");
        QVERIFY(handler.haveAttachment());
        QTRY_COMPARE(busy.count(), 2);
        QVERIFY(!handler.busy());
        QVERIFY(!handler.lastResult().isEmpty());
        QVERIFY(!handler.lastResult().contains("successfully"));
    }

    void abortEndsTheRunningSubmissionOnce()
    {
        SupportHandler handler(QString(), false);
        QSignalSpy busy(&handler, &SupportHandler::busyChanged);
        handler.abortUpload();
        QCOMPARE(busy.count(), 0);
        handler.submitTicket("", "Title", "Text", "", "");
        QVERIFY(!handler.haveAttachment());
        handler.abortUpload();
        QCOMPARE(busy.count(), 2);
        QCOMPARE(handler.lastResult(), QStringLiteral("The ticket was cancelled."));
        // The pending end of the cancelled submission does not come again.
        QTest::qWait(20);
        QCOMPARE(busy.count(), 2);
        QCOMPARE(handler.lastResult(), QStringLiteral("The ticket was cancelled."));
    }
};

QTEST_GUILESS_MAIN(TestSupportHandler)
#include "tst_supporthandler.moc"
