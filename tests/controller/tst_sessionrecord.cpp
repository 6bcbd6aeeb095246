/*
 * Compares the session record that TControls writes as JSON with the text a QML script object
 * makes from the same controller. Each row of the main test makes its own controller, runs script
 * statements on it and then takes both records, so the two describe one state. Number formatting
 * is checked apart, through scriptJson and the engine's own JSON.stringify, and a last test parses
 * a record and checks its members. The script engine and the recorder are shared by the rows, and
 * initTestCase must have loaded the recorder first.
 */
#include "ControlsFixture.h"
#include "SessionRecord.h"
#include "TControls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

namespace {

// Where two texts part, with some context, for the failure message.
QByteArray firstDifference(const QByteArray &a, const QByteArray &b)
{
    // If one text is the start of the other, the loop ends at the shorter one's size, so i is then
    // the first byte that only the longer text has.
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    // The excerpt starts 60 bytes before the difference, or at 0 near the start: a difference at
    // byte 200 shows bytes 140 to 259 of both texts, one at byte 10 shows bytes 0 to 119.
    const qsizetype from = std::max<qsizetype>(0, i - 60);
    return "at byte " + QByteArray::number(i) + ":\n native: " + a.mid(from, 120) + "\n script: " + b.mid(from, 120);
}

} // namespace

class TstSessionRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameBytesAsTheScript_data();
    void sameBytesAsTheScript();
    void numbersAsTheScriptWritesThem_data();
    void numbersAsTheScriptWritesThem();
    void recordShape_data();
    void recordShape();

private:
    // Must stay declared before m_recorder: members are destroyed in reverse order, so the script
    // object goes while its engine still exists.
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_recorder;
};

void TstSessionRecord::initTestCase()
{
    // The window made the record in its script until the controller made
    // it natively: the controller's getters handed to a script object,
    // shaped by the functions of this file and written by JSON.stringify.
    // The native record must keep those bytes for the same session.
    const QString recorder = QFINDTESTDATA("data/ScriptSessionRecord.qml");
    QVERIFY(!recorder.isEmpty());
    QQmlComponent component(&m_engine, QUrl::fromLocalFile(recorder));
    // create() hands the object to the caller, so it outlives the local component, and returns
    // null on a QML error. A failure here makes Qt Test skip the test functions.
    m_recorder.reset(component.create());
    QVERIFY2(m_recorder, qPrintable(component.errorString()));
}

void TstSessionRecord::sameBytesAsTheScript_data()
{
    QTest::addColumn<QStringList>("images");
    // Script statements run on `controlState` before the record is made, as
    // the window's own edits are.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<QString>("exportState");

    const QStringList two{QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos/b.jpg")};
    const QString batch = QStringLiteral(
        R"({"currentIndex":1,"done":false,"paused":false,"imagesAuto":1,"imagesManual":0,"exportedImages":1,)"
        R"("model":[{"filename":"/photos/a.jpg","status":"Complete","oiioOptions":{"compression":"zip",)"
        R"("oiio:BitsPerSample":16},"progress":1},{"filename":"/photos/b.jpg","status":"Processing",)"
        R"("oiioOptions":{},"outputPath":"/out/b-vorne.tiff"}]})");

    QTest::newRow("no image") << QStringList() << QString() << false << QString();
    QTest::newRow("no image, exporting") << QStringList() << QString() << true << batch;
    QTest::newRow("opened, untouched") << two << QString() << false << QString();
    // The crop setters work on the current image, so currentIndex is moved between them: image 0
    // gets a partial rectangle with a ratio, image 1 the full rectangle with a negative angle.
    // setThumbnail takes its index directly.
    QTest::newRow("crops and a ratio") << two << QString::fromUtf8(R"(
        controlState.currentIndex = 0
        controlState.setCrop(Qt.rect(0.1, 0.2, 0.5, 0.6), 0.25)
        controlState.setCropRatio(Qt.size(3, 2))
        controlState.currentIndex = 1
        controlState.setCrop(Qt.rect(0, 0, 1, 1), -90)
        controlState.setThumbnail(1, "/cache/b.png"))") << false << QString();
    // Strokes hold their points both as number pairs and as objects with x and y. The values 1e-7
    // and 1 / 3 bring the exponent form and a full run of digits into nested data.
    QTest::newRow("filters, order and strokes") << two << QString::fromUtf8(R"(
        controlState.initializeFilter("Denoise", "Denoise")
        controlState.initializeSubject("Denoise")
        controlState.setParam("Denoise", "enabled", true)
        controlState.setParam("Denoise", "param1_normalv2", 0.35)
        controlState.setSubjectSettings("Denoise", { "model": "Subject", "feather": 0.5,
            "strokes": [{ "mode": "add", "size": 12, "points": [[0.25, 0.5], [0.3, 0.55]] },
                        { "mode": "basic-sub-select", "points": [{ "x": 1e-7, "y": 1 / 3 }] }] })
        controlState.initializeFilter("Sharpen", "Sharpen")
        controlState.setParams("Sharpen", { "enabled": true, "param1": 0.7, "locked": true })
        controlState.setFilterOrder(["Sharpen", "Denoise"])
        controlState.setNoiseLevel(3)
        controlState.setBlurLevel(1))") << false << QString();
    QTest::newRow("Vureruviz and suggestions") << two << QString::fromUtf8(R"(
        controlState.setAutopilotSettings({ "Denoise": { "model": "Severe Noise", "param1": 0.42 },
            "levels": [1, 2.5, -0], "subjectDecision": "Portrait", "flags": { "raw": false, "none": null } })
        controlState.setAutoPilotSuggestionOrder([{ "filter": "Denoise", "rank": 1 }])
        controlState.setEmbeddingIntelligence({ "subjectDecision": "Portrait" })
        controlState.markInitialFiltersApplied()
        controlState.setJustSaved(0))") << false << QString();
    QTest::newRow("a preset applied") << two << QString::fromUtf8(R"(
        const result = controlState.applyPresetToImage("/photos/b.jpg", "Portrait \"soft\"",
            { "Sharpen": { "category": "Sharpen", "model": "Lens Blur v2", "enabled": true,
                           "params": { "param1": 0.25 } } }, ["Sharpen"], true, true)
        controlState.currentIndex = 1)") << false << QString();
    QTest::newRow("raw rows") << QStringList{QStringLiteral("/photos/c.dng"), QStringLiteral("/photos/d.CR2")}
                              << QString::fromUtf8(R"(
        controlState.initializeFilter("RAW", "RAW")
        controlState.setParams("RAW", { "enabled": true, "param1_native": 0.01 })
        controlState.selectedImages = [1, 0])") << false << QString();
    // No images are loaded beforehand; loadState brings three. The first has controls, an order
    // and image data, the second only image data with no rectangle or ratio, the third nothing but
    // its path.
    QTest::newRow("restored, one image without a record") << QStringList() << QString::fromUtf8(R"(
        controlState.loadState({ "currentIndex": 1, "loadedImages": ["/r/a.jpg", "/r/b.jpg", "/r/c.jpg"],
            "controls": { "/r/a.jpg": { "Denoise": { "category": "Denoise", "model": "Severe Noise",
                                                      "enabled": true, "params": { "param1": 0.4 } } } },
            "filterOrders": { "/r/a.jpg": ["Denoise"] },
            "imageData": { "/r/a.jpg": { "filepath": "/r/a.jpg", "thumbnail": "/t/a.png",
                                         "cropRoi": { "x": 0.5, "y": 0, "width": 0.5, "height": 1 },
                                         "cropRatio": { "width": 0, "height": 0 } },
                           "/r/b.jpg": { "filepath": "/r/b.jpg", "fileSize": 2048 } } }))") << false << QString();
    QTest::newRow("exporting") << two << QString::fromUtf8(R"(
        controlState.initializeFilter("Denoise", "Denoise")
        controlState.selectedImages = [0, 1])") << true << batch;
    QTest::newRow("exporting, names to escape") << QStringList{QStringLiteral("/p/quote\"back\\slash.jpg"),
                                                             QStringLiteral("/p/tab\tnew\nline\x01.jpg"),
                                                             QString::fromUtf8("/p/\xc3\xa9t\xc3\xa9 \xf0\x9f\x93\xb7.jpg")}
        << QString::fromUtf8(R"(
        controlState.setParams("Note", { "text": "a\u2028b\u0000c\u001f</script>", "lone": "\ud800x" }))")
        << true
        << QString::fromUtf8(R"({"model":[{"filename":"/p/tab\tnew\nline\u0001.jpg","status":"Queued"}],"done":false})");
    // Script objects list keys that are array indices first, by number, and the others after them.
    // So 2 comes before 10, while sorted as text "10" comes before "2". The largest array index is
    // 4294967294; "4294967295" and "01" are ordinary names.
    QTest::newRow("names that are array indices") << QStringList{QStringLiteral("/photos/a.jpg"),
                                                               QStringLiteral("10"), QStringLiteral("2")}
        << QString::fromUtf8(R"(
        controlState.setParams("Denoise", { "params": { "10": 1, "2": 2, "01": 3, "x": 4, "4294967295": 5,
                                                         "4294967294": 6 } }))") << false << QString();
    // NaN and -Infinity have no JSON form and are written as null. The literal 9007199254740993 is
    // 2^53 + 1, which a script number cannot hold, so it is already 9007199254740992 when
    // setParams gets it.
    QTest::newRow("values of other types") << two << QString::fromUtf8(R"(
        controlState.setParams("Odd", { "rect": Qt.rect(1, 2, 3, 4), "point": Qt.point(0.5, 0.25),
            "when": new Date(Date.UTC(2026, 0, 2)), "empty": [], "nested": [[], {}, [null]],
            "big": 9007199254740993, "tiny": 5e-324, "huge": 1.7976931348623157e308, "nan": NaN,
            "inf": -Infinity, "color": Qt.rgba(1, 0, 0, 1), "url": Qt.resolvedUrl("file:///a b.jpg") }))")
        << false << QString();
}

// The native record has the script record's bytes.
void TstSessionRecord::sameBytesAsTheScript()
{
    QFETCH(QStringList, images);
    QFETCH(QString, steps);
    QFETCH(bool, exporting);
    QFETCH(QString, exportState);

    TControls controls;
    // controls lives on the stack. An object without a parent that is passed to newQObject would
    // otherwise belong to the engine, whose garbage collector could delete it, so the ownership is
    // set first.
    m_engine.setObjectOwnership(&controls, QQmlEngine::CppOwnership);
    const QJSValue wrapped = m_engine.newQObject(&controls);
    controls.setModelParamInfo(fixtureModelInfo());
    if (!images.isEmpty())
        controls.loadImages(images);
    QVERIFY(QMetaObject::invokeMethod(m_recorder.get(), "run", Q_ARG(QVariant, QVariant::fromValue(wrapped)),
                                      Q_ARG(QVariant, steps)));
    QVariant script;
    QVERIFY(QMetaObject::invokeMethod(m_recorder.get(), "record", Q_RETURN_ARG(QVariant, script),
                                      Q_ARG(QVariant, QVariant::fromValue(wrapped)), Q_ARG(QVariant, exporting),
                                      Q_ARG(QVariant, exportState)));
    // The session file held the script's text up to a NUL (there is none:
    // JSON escapes it).
    const QByteArray expected = script.toString().toUtf8();
    // An undefined result would turn into an empty text, which must not count as a match with an
    // empty native record.
    QVERIFY(!expected.isEmpty());
    const QByteArray native = controls.sessionRecord(exporting, exportState);
    // Compares raw bytes, not parsed JSON, so the order of keys, the escapes and the number format
    // all count.
    QVERIFY2(native == expected, firstDifference(native, expected).constData());
}

void TstSessionRecord::numbersAsTheScriptWritesThem_data()
{
    // The column is a QVariant so that a row keeps its C++ type (int, float, qint64, unsigned) and
    // scriptJson meets each of them.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("int") << QVariant(42) << QStringLiteral("42");
    QTest::newRow("negative int") << QVariant(-7) << QStringLiteral("-7");
    QTest::newRow("whole double") << QVariant(3.0) << QStringLiteral("3");
    QTest::newRow("negative zero") << QVariant(-0.0) << QStringLiteral("0");
    QTest::newRow("tenth") << QVariant(0.1) << QStringLiteral("0.1");
    QTest::newRow("third") << QVariant(1.0 / 3) << QStringLiteral("0.3333333333333333");
    // Widening 0.1f to double keeps the float's rounding error, and the shortest digits that give
    // that double back are 0.10000000149011612.
    QTest::newRow("float") << QVariant(0.1f) << QStringLiteral("0.10000000149011612");
    // Script numbers are written in fixed form from 1e-6 up to below 1e21, and with an exponent
    // outside that range; the four rows from here stand on both sides of each limit.
    QTest::newRow("1e-6 fixed") << QVariant(1e-6) << QStringLiteral("0.000001");
    QTest::newRow("1e-7 exponent") << QVariant(1.5e-7) << QStringLiteral("1.5e-7");
    QTest::newRow("1e20 fixed") << QVariant(1e20) << QStringLiteral("100000000000000000000");
    QTest::newRow("1e21 exponent") << QVariant(1e21) << QStringLiteral("1e+21");
    // 2^53 + 1 lies halfway between two doubles and rounds to the even one, 2^53.
    QTest::newRow("64-bit") << QVariant(qint64(9007199254740993)) << QStringLiteral("9007199254740992");
    QTest::newRow("unsigned") << QVariant(4294967295u) << QStringLiteral("4294967295");
    QTest::newRow("not a number") << QVariant(qQNaN()) << QStringLiteral("null");
    QTest::newRow("infinite") << QVariant(qInf()) << QStringLiteral("null");
    QTest::newRow("smallest") << QVariant(5e-324) << QStringLiteral("5e-324");
    QTest::newRow("largest") << QVariant(1.7976931348623157e308) << QStringLiteral("1.7976931348623157e+308");
    QTest::newRow("shortest digits") << QVariant(123.456e-10) << QStringLiteral("1.23456e-8");
}

// Numbers, in and out of the script: the script's JSON.stringify of the
// same value gives the same text.
void TstSessionRecord::numbersAsTheScriptWritesThem()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(scriptJson(value), expected);
    // The expected text is also checked against the engine itself, so a row cannot pin a format
    // that the script does not write.
    const QJSValue stringify = m_engine.globalObject().property("JSON").property("stringify");
    QCOMPARE(stringify.call({m_engine.toScriptValue(value)}).toString(), expected);
}

void TstSessionRecord::recordShape_data()
{
    QTest::addColumn<bool>("exporting");
    QTest::newRow("editing") << false;
    QTest::newRow("exporting") << true;
}

// What a restore reads: the session's members, the image data's rectangle
// and size as plain objects, and the export's state only while exporting.
void TstSessionRecord::recordShape()
{
    QFETCH(bool, exporting);
    const QString a = QStringLiteral("/p/a.jpg");
    const QString b = QStringLiteral("/p/b.jpg");
    TControls controls;
    controls.setModelParamInfo(fixtureModelInfo());
    controls.loadImages({a, b});
    // The filter, order and crop setters below change the current image, so they land on a; b
    // keeps its defaults and becomes current only before the record is made.
    controls.setCurrentIndex(0);
    controls.initializeFilter("Denoise", "Denoise");
    controls.setFilterOrder({"Denoise"});
    controls.setCrop(QRectF(0.1, 0.2, 0.5, 0.6), 0.25);
    controls.setCropRatio(QSizeF(3, 2));
    controls.setThumbnail(0, "/t/a.png");
    controls.setCurrentIndex(1);
    controls.setSelectedImages({0, 1});

    const QByteArray bytes = controls.sessionRecord(exporting, R"({"model":[{"status":"Queued"}]})");
    QJsonParseError error;
    const QJsonObject record = QJsonDocument::fromJson(bytes, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Kept in alphabetical order, since held is sorted before the comparison; exportState
    // therefore goes in at index 2, between currentIndex and filterOrders. A member too many fails
    // as well as one missing.
    QStringList keys{"controls", "currentIndex", "filterOrders", "imageData", "isExporting", "loadedImages",
                     "selectedImages"};
    if (exporting)
        keys.insert(2, "exportState");
    QStringList held = record.keys();
    held.sort();
    QCOMPARE(held, keys);
    QCOMPARE(record.value("currentIndex").toInt(), 1);
    QCOMPARE(record.value("loadedImages").toArray(), (QJsonArray{a, b}));
    QCOMPARE(record.value("selectedImages").toArray(), (QJsonArray{0, 1}));
    QCOMPARE(record.value("isExporting").toBool(), exporting);
    QVERIFY(record.value("controls").toObject().value(a).toObject().contains("Denoise"));
    QCOMPARE(record.value("filterOrders").toObject().value(a).toArray(), QJsonArray{"Denoise"});
    QCOMPARE(record.value("filterOrders").toObject().value(b).toArray(), QJsonArray());
    const QJsonObject data = record.value("imageData").toObject().value(a).toObject();
    QCOMPARE(data.value("cropRoi").toObject(),
             (QJsonObject{{"x", 0.1}, {"y", 0.2}, {"width", 0.5}, {"height", 0.6}}));
    QCOMPARE(data.value("cropRatio").toObject(), (QJsonObject{{"width", 3}, {"height", 2}}));
    QCOMPARE(data.value("rotation").toDouble(), 0.25);
    QCOMPARE(data.value("thumbnail").toString(), "/t/a.png");
    QCOMPARE(record.value("imageData").toObject().value(b).toObject().value("cropRoi").toObject(),
             (QJsonObject{{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}}));
    // The status is reached only if the state was put in as an object: toObject() on a string
    // value gives an empty object.
    if (exporting)
        QCOMPARE(record.value("exportState").toObject().value("model").toArray().at(0).toObject()
                     .value("status").toString(), "Queued");
}

QTEST_MAIN(TstSessionRecord)
#include "tst_sessionrecord.moc"
