/*
 * Checks how a generator turns a JSON list of filter combinations into a lookup table and proposes
 * the next filter for a stack of applied ones. Many tests write a small statistics file to a
 * temporary folder, load it, and compare the table or the suggestions with values worked out by
 * hand. Loading comes before asking, because the table starts empty; some cases ask an empty table
 * on purpose. Suggestions can be random, so fixed answers are asked for repeatedly and weighted
 * ones are counted over thousands of draws. The last two tests use the shipped data file instead
 * of a made-up one.
 */
#include "TFilterGenerator.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One statistics entry as the file holds it.
QJsonObject entry(const QString &combined, double count)
{
    // The codes are one string that looks like a list, such as "['DENOISE-All', 'FACE-']", not a
    // JSON array, so the loader has to split it itself.
    return QJsonObject{{"filters_combined", combined}, {"count", count}};
}

// Keeps one statistics file in a temporary folder of its own, so two files can exist side by side
// under the same file name. The object must outlive any load from path(), since its destructor
// removes the folder.
class StatisticsFile
{
public:
    // Takes raw bytes so that tests can also write content that is not valid JSON. An empty array
    // gives a file of length zero, which is not the same case as a missing file.
    explicit StatisticsFile(const QByteArray &content)
    {
        // The file object is local, so it is flushed and closed when the constructor ends and a
        // later load reads the full content.
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    explicit StatisticsFile(const QJsonArray &entries)
        : StatisticsFile(QJsonDocument(entries).toJson()) {}

    QString path() const { return m_dir.filePath("likely_f_sel_combs.json"); }

private:
    QTemporaryDir m_dir;
};

// Matches just the start of the success message, because the path after it changes with the
// temporary folder.
void loadQuietly(TFilterGenerator &generator, const QString &path)
{
    // Must be registered before the load and covers one message. Qt Test also fails the test if
    // the message never comes, so this checks that the load reached its end.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Finished loading JSON file:"));
    generator.load(path);
}

// Asks the same question many times and counts the answers. An empty suggestion is counted under
// the empty string, so the number of keys also reveals draws that gave nothing.
QHash<QString, int> drawMany(TFilterGenerator &generator, const QStringList &applied,
                             const QStringList &excluded, int draws)
{
    QHash<QString, int> counts;
    // operator[] inserts a missing key with 0, so the first hit gives 1.
    for (int i = 0; i < draws; ++i)
        ++counts[generator.suggestNextFilter(applied, excluded)];
    return counts;
}

// The filter words accepted before the dash in the shipped file. The set is built on the first
// call and kept, so the returned reference stays valid.
const QSet<QString> &knownCodes()
{
    static const QSet<QString> codes{"SHARPEN", "DENOISE", "UPSCALE", "FACE", "EXPOSURE",
                                     "REMOVE", "SUPER_FOCUS", "TEXT", "TEMPERATURE"};
    return codes;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first, to fill the rows for its namesake. Tests that need a generator make their own, so no
// table carries over to the next test.
class TestFilterGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void translatesFilterCodes_data();
    void translatesFilterCodes();
    void loadBuildsSequenceTable();
    void loadAddsToWhatIsThere();
    void missingOrBrokenFileLeavesTableAlone();
    void suggestions_data();
    void suggestions();
    void drawIsWeightedByCount();
    void onlyTheThreeMostFrequentAllowedAreDrawn();
    void zeroCountsAreDrawnUniformly_data();
    void zeroCountsAreDrawnUniformly();
    void scriptsCallWithOneOrTwoLists();
    void shippedStatisticsAreWellFormed();
    void shippedStatisticsAnswerCommonStacks_data();
    void shippedStatisticsAnswerCommonStacks();
};

// Runs once, before the first test. The rule covers debug output alone, so the info and critical
// messages that the tests wait for still come through.
void TestFilterGenerator::initTestCase()
{
    // Thousands of draws each log their lookup at debug level.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

// The known word before the dash is replaced and the part after it is copied, so "EXPOSURE-Sky"
// becomes "Exposure Adjust-Sky".
void TestFilterGenerator::translatesFilterCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("token");

    QTest::newRow("sharpen") << "SHARPEN-Subject" << "Sharpen-Subject";
    QTest::newRow("denoise") << "DENOISE-All" << "Denoise-All";
    QTest::newRow("upscale") << "UPSCALE-" << "Enhance-";
    QTest::newRow("face alone") << "FACE" << "Face Recovery";
    QTest::newRow("face with lone dash") << "FACE-" << "Face Recovery-";
    QTest::newRow("exposure") << "EXPOSURE-Sky" << "Exposure Adjust-Sky";
    QTest::newRow("remove") << "REMOVE-" << "Inpaint-";
    QTest::newRow("super focus") << "SUPER_FOCUS-" << "Vozid Udizi-";
    QTest::newRow("text") << "TEXT-" << "Text Recovery-";
    QTest::newRow("temperature") << "TEMPERATURE-Background" << "White Balance Adjust-Background";
    // A word without a translation comes back unchanged. Because case matters, "face-" counts as
    // such a word.
    QTest::newRow("unknown word copied") << "GLOW-Soft" << "GLOW-Soft";
    QTest::newRow("letter case matters") << "face-" << "face-";
    QTest::newRow("subject keeps the rest") << "DENOISE-All-Sky x" << "Denoise-All-Sky x";
    // Stray characters around a code fall away, but a string with no word character at all is
    // returned as it is, not emptied.
    QTest::newRow("leading noise dropped") << "*'SHARPEN" << "Sharpen";
    QTest::newRow("trailing noise dropped") << "DENOISE All" << "Denoise";
    QTest::newRow("no word character") << "*-'" << "*-'";
    QTest::newRow("empty") << "" << "";
}

void TestFilterGenerator::translatesFilterCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, token);
    QCOMPARE(TFilterGenerator::translateFilterCode(code), token);
}

// The codes before the last one are translated and joined with commas to form the key; the last
// becomes a continuation of that key, with the count as its weight.
void TestFilterGenerator::loadBuildsSequenceTable()
{
    // Spaces around brackets and commas make no difference, so three spellings of the same pair
    // end up under one key. A missing count and the string "12" both give 0 and keep the entry,
    // while a combination that is not a string is skipped.
    const StatisticsFile file(QJsonArray{
        entry("['FACE-']", 99),                                  // one code: ignored
        entry("['DENOISE-All', 'SHARPEN-Subject', 'FACE-']", 7),
        entry("[ 'DENOISE-All' , 'SHARPEN-Subject' , 'UPSCALE-' ]", 2.5),
        entry("['DENOISE-All','SHARPEN-Subject','FACE-']", 3),  // same pair stays separate
        QJsonObject{{"filters_combined", "['TEXT-', 'DENOISE-All']"}}, // no count
        QJsonObject{{"filters_combined", "['EXPOSURE-All', 'TEMPERATURE-All']"}, {"count", "12"}},
        QJsonObject{{"filters_combined", 5}, {"count", 4}},
        QJsonValue("['FACE-', 'DENOISE-All']"),                  // not an object
        entry("['SHARPEN-All',]", 1),                            // empty part kept
    });

    TFilterGenerator generator;
    // Here the whole text has to match, including the quotes around the path.
    QTest::ignoreMessage(QtInfoMsg, ("Finished loading JSON file: \"" + file.path() + "\"").toUtf8().constData());
    generator.load(file.path());

    using C = TFilterGenerator::Continuation;
    // Lists compare in order, so continuations must keep the order of the file (7, 2.5, 3) and not
    // be sorted by count.
    const QMap<QString, QList<C>> expected{
        {"Denoise-All,Sharpen-Subject", {C{"Face Recovery-", 7}, C{"Enhance-", 2.5}, C{"Face Recovery-", 3}}},
        {"Text Recovery-", {C{"Denoise-All", 0}}},
        {"Exposure Adjust-All", {C{"White Balance Adjust-All", 0}}},
        {"Sharpen-All", {C{"", 1}}},
    };
    QCOMPARE(generator.sequences(), expected);
}

// The second load appends to the key that the first one made instead of replacing it.
void TestFilterGenerator::loadAddsToWhatIsThere()
{
    const StatisticsFile first(QJsonArray{entry("['DENOISE-All', 'FACE-']", 1)});
    const StatisticsFile second(QJsonArray{entry("['DENOISE-All', 'UPSCALE-']", 2)});
    TFilterGenerator generator;
    loadQuietly(generator, first.path());
    loadQuietly(generator, second.path());

    using C = TFilterGenerator::Continuation;
    QCOMPARE(generator.sequences().value("Denoise-All"), (QList<C>{C{"Face Recovery-", 1}, C{"Enhance-", 2}}));
}

void TestFilterGenerator::missingOrBrokenFileLeavesTableAlone()
{
    const StatisticsFile good(QJsonArray{entry("['DENOISE-All', 'FACE-']", 1)});
    TFilterGenerator generator;
    loadQuietly(generator, good.path());
    // auto makes a copy, so the comparisons below are against the state before the failed loads,
    // not against the live table.
    const auto table = generator.sequences();

    const QString missing = good.path() + ".missing";
    QTest::ignoreMessage(QtCriticalMsg, ("Could not open file: \"" + missing + "\"").toUtf8().constData());
    generator.load(missing);
    QCOMPARE(generator.sequences(), table);

    // The first content is valid JSON, but an object instead of an array; if it were accepted, a
    // key "A" would appear. The second breaks off in the middle and the third is an empty file.
    for (const QByteArray &content : {QByteArray("{\"filters_combined\":\"['A','B']\",\"count\":1}"),
                                      QByteArray("[{\"filters_combined\":"), QByteArray()}) {
        const StatisticsFile broken(content);
        // A file that opens but holds nothing usable still ends with the finished message, unlike
        // the missing file above.
        loadQuietly(generator, broken.path());
        QCOMPARE(generator.sequences(), table);
    }
}

// The rows follow the order of the rules: faces are proposed first, then text after one other
// filter, and after that the table decides. The table they refer to is built in suggestions().
void TestFilterGenerator::suggestions_data()
{
    QTest::addColumn<bool>("withTable");
    QTest::addColumn<QStringList>("applied");
    QTest::addColumn<QStringList>("excluded");
    QTest::addColumn<QString>("expected");

    // Excluding text switches the text proposal off, so a single applied filter leads on to the
    // table lookup.
    const QStringList noText{"Text Recovery-All", "Text Recovery-Text"};

    QTest::newRow("nothing applied") << true << QStringList() << QStringList() << "Face Recovery-";
    QTest::newRow("nothing applied, empty table") << false << QStringList() << QStringList() << "Face Recovery-";
    QTest::newRow("faces excluded, empty table")
        << false << QStringList() << QStringList{"Face Recovery-"} << "";
    // Totals over all continuations: Denoise-All 9, Sharpen-All 5+0+4, Inpaint- 6;
    // the tie goes to the token that sorts first.
    QTest::newRow("faces excluded: most used filter")
        << true << QStringList() << QStringList{"Face Recovery-"} << "Denoise-All";
    // Without Denoise-All, Sharpen-All leads with 9 against 6 for Inpaint-.
    QTest::newRow("most used filter excluded")
        << true << QStringList() << QStringList{"Face Recovery-", "Denoise-All"} << "Sharpen-All";
    QTest::newRow("text comes second")
        << true << QStringList{"Denoise-All"} << QStringList() << "Text Recovery-Text";
    QTest::newRow("text comes second, empty table")
        << false << QStringList{"Denoise-All"} << QStringList() << "Text Recovery-Text";
    // Excluding either text token is enough to skip the text proposal. The key "Denoise-All" then
    // offers its one continuation, Sharpen-All.
    QTest::newRow("text proposal excluded")
        << true << QStringList{"Denoise-All"} << QStringList{"Text Recovery-Text"} << "Sharpen-All";
    QTest::newRow("text excluded as all")
        << true << QStringList{"Denoise-All"} << QStringList{"Text Recovery-All"} << "Sharpen-All";
    // The applied text token is shortened to "Text Recovery-", which gives the key
    // "Denoise-All,Text Recovery-" and so Inpaint-.
    QTest::newRow("applied text is looked up as bare text")
        << true << QStringList{"Denoise-All", "Text Recovery-Text Recovery"} << QStringList() << "Inpaint-";
    // The key is "Text Recovery-,Denoise-All". Its continuation has count 0 and is still
    // suggested.
    QTest::newRow("text on all is looked up as bare text")
        << true << QStringList{"Text Recovery-All", "Denoise-All"} << QStringList() << "Sharpen-All";
    // "Denoise-All" alone is a key, but "Sharpen-All,Denoise-All" is not, and the lookup does not
    // fall back to a shorter sequence.
    QTest::newRow("order of applied filters matters")
        << true << QStringList{"Sharpen-All", "Denoise-All"} << noText << "";
    QTest::newRow("unknown sequence") << true << QStringList{"Enhance-"} << noText << "";
    // The key "Sharpen-All,Text Recovery-" has just Sharpen-All to offer, which is in the stack
    // already, so nothing remains.
    QTest::newRow("continuation already applied")
        << true << QStringList{"Sharpen-All", "Text Recovery-Text Recovery"} << QStringList() << "";
    QTest::newRow("continuation excluded")
        << true << QStringList{"Denoise-All"} << QStringList{"Text Recovery-Text", "Sharpen-All"} << "";
}

void TestFilterGenerator::suggestions()
{
    QFETCH(bool, withTable);
    QFETCH(QStringList, applied);
    QFETCH(QStringList, excluded);
    QFETCH(QString, expected);

    // Gives five keys with one continuation each. The second entry, for example, is stored under
    // "Denoise-All,Text Recovery-" as Inpaint- with 6.
    const StatisticsFile file(QJsonArray{
        entry("['DENOISE-All', 'SHARPEN-All']", 5),
        entry("['DENOISE-All', 'TEXT-', 'REMOVE-']", 6),
        entry("['TEXT-', 'DENOISE-All', 'SHARPEN-All']", 0),
        entry("['TEXT-', 'DENOISE-All']", 9),
        entry("['SHARPEN-All', 'TEXT-', 'SHARPEN-All']", 4),
    });
    TFilterGenerator generator;
    if (withTable)
        loadQuietly(generator, file.path());

    // Every case has at most one allowed continuation, so the answer is fixed.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(generator.suggestNextFilter(applied, excluded), expected);
}

void TestFilterGenerator::drawIsWeightedByCount()
{
    // Both entries share the key "Denoise-All,Text Recovery-" with weights 1 and 3, so Face
    // Recovery- should come up in three of four draws.
    const StatisticsFile file(QJsonArray{
        entry("['DENOISE-All', 'TEXT-', 'SHARPEN-All']", 1),
        entry("['DENOISE-All', 'TEXT-', 'FACE-']", 3),
    });
    TFilterGenerator generator;
    loadQuietly(generator, file.path());

    // With this many draws the tolerance of 600 is nearly seven standard deviations, so a correct
    // generator practically never fails by chance.
    const int draws = 40000;
    const auto counts = drawMany(generator, {"Denoise-All", "Text Recovery-Text Recovery"}, {}, draws);
    // Together with the sum at the end, this proves that no draw was empty or gave a third token.
    QCOMPARE(counts.size(), 2);
    // Expected 30000 : 10000; the standard deviation is about 87 draws.
    QVERIFY2(qAbs(counts.value("Face Recovery-") - 30000) < 600,
             qPrintable(QString::number(counts.value("Face Recovery-"))));
    QCOMPARE(counts.value("Face Recovery-") + counts.value("Sharpen-All"), draws);
}

void TestFilterGenerator::onlyTheThreeMostFrequentAllowedAreDrawn()
{
    // The rarest entry stands first, so leaving it out shows that the choice goes by count and not
    // by position in the file.
    const StatisticsFile file(QJsonArray{
        entry("['TEXT-', 'SHARPEN-All']", 10),
        entry("['TEXT-', 'DENOISE-All']", 40),
        entry("['TEXT-', 'UPSCALE-']", 20),
        entry("['TEXT-', 'FACE-']", 30),
    });
    TFilterGenerator generator;
    loadQuietly(generator, file.path());
    // Text as the sole applied filter does not trigger the text proposal, so the lookup goes
    // straight to the key "Text Recovery-".
    const QStringList applied{"Text Recovery-Text Recovery"};

    const auto counts = drawMany(generator, applied, {}, 6000);
    // value() does not insert a missing key, so the size check that follows is not disturbed.
    QCOMPARE(counts.value("Sharpen-All"), 0);
    QCOMPARE(counts.size(), 3);
    // Shares 4/9, 3/9, 2/9; each standard deviation is below 40 draws.
    QVERIFY(qAbs(counts.value("Denoise-All") - 2667) < 250);
    QVERIFY(qAbs(counts.value("Face Recovery-") - 2000) < 250);
    QVERIFY(qAbs(counts.value("Enhance-") - 1333) < 250);

    // With the most frequent excluded, the fourth moves up into the three.
    const auto moved = drawMany(generator, applied, {"Denoise-All"}, 3000);
    // The weights are now 30, 20 and 10, so Sharpen-All has a share of 1/6, about 500 of the 3000
    // draws.
    QCOMPARE(moved.size(), 3);
    QVERIFY(moved.value("Sharpen-All") > 0);
}

// Weights that add up to nothing must still give an even draw. In the last row the negative count
// gets the same chance as the zeros.
void TestFilterGenerator::zeroCountsAreDrawnUniformly_data()
{
    QTest::addColumn<QList<double>>("counts");

    QTest::newRow("one zero") << QList<double>{0};
    QTest::newRow("two zeros") << QList<double>{0, 0};
    QTest::newRow("three zeros") << QList<double>{0, 0, 0};
    QTest::newRow("no weight at all") << QList<double>{0, -2, 0};
}

void TestFilterGenerator::zeroCountsAreDrawnUniformly()
{
    QFETCH(QList<double>, counts);

    // Three codes match the longest row, and three is also the number of continuations that take
    // part in a draw, so none is cut off.
    const QStringList codes{"SHARPEN-All", "FACE-", "UPSCALE-"};
    QJsonArray entries;
    for (qsizetype i = 0; i < counts.size(); ++i)
        entries.append(entry("['TEXT-', '" + codes.at(i) + "']", counts.at(i)));
    const StatisticsFile file(entries);
    TFilterGenerator generator;
    loadQuietly(generator, file.path());

    // Scaled so that each continuation is expected 3000 times: two zeros give 6000 draws, three
    // give 9000. The standard deviation is then at most about 45.
    const int draws = 3000 * int(counts.size());
    const auto drawn = drawMany(generator, {"Text Recovery-Text Recovery"}, {}, draws);
    QCOMPARE(drawn.size(), counts.size());
    for (auto it = drawn.cbegin(); it != drawn.cend(); ++it) {
        QVERIFY2(qAbs(it.value() - 3000) < 300, qPrintable(it.key() + ": " + QString::number(it.value())));
    }
}

// Scripts may leave out the second list, which then excludes nothing. No file is loaded, so the
// last two calls find no table entry and return empty strings, which join() shows as the two
// trailing bars.
void TestFilterGenerator::scriptsCallWithOneOrTwoLists()
{
    TFilterGenerator generator;
    QQmlEngine engine;
    // Without this, wrapping an object that has no parent hands it to the engine, whose garbage
    // collector could delete this one although it lives on the stack. It has to come before
    // newQObject().
    QJSEngine::setObjectOwnership(&generator, QJSEngine::CppOwnership);
    engine.globalObject().setProperty("filterGenerator", engine.newQObject(&generator));

    const QJSValue result = engine.evaluate(R"(
        [filterGenerator.suggestNextFilter([]),
         filterGenerator.suggestNextFilter(["Denoise-All"]),
         filterGenerator.suggestNextFilter(["Denoise-All"], ["Text Recovery-Text"]),
         filterGenerator.suggestNextFilter([], ["Face Recovery-"])].join("|");
    )");
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QCOMPARE(result.toString(), QString("Face Recovery-|Text Recovery-Text||"));
}

// Reads the data without the generator, because a load skips malformed entries or gives them count
// 0 without failing.
void TestFilterGenerator::shippedStatisticsAreWellFormed()
{
    QFile file(VORNE_FILTER_DATA_FILE);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isArray());
    QVERIFY(document.array().size() >= 20);

    // Filters that take no selection carry a bare "-"; the others a selection model.
    const QSet<QString> bareCodes{"FACE", "UPSCALE", "REMOVE", "SUPER_FOCUS", "TEXT"};
    const QSet<QString> models{"All", "Subject", "Background", "Landscape", "Sky"};
    // The first group cannot contain a dash, so it ends at the first one: "SUPER_FOCUS-" gives
    // "SUPER_FOCUS" and an empty rest.
    const QRegularExpression codePattern("^([A-Z_]+)-(.*)$");
    // Combinations seen so far. The loader would keep a repeated one as a separate continuation.
    QSet<QString> sequences;

    for (const QJsonValue &value : document.array()) {
        const QJsonObject element = value.toObject();
        const QString combined = element.value("filters_combined").toString();
        // A missing or non-numeric count reads as 0 and fails here too.
        QVERIFY2(element.value("count").toDouble() > 0, qPrintable(combined));
        QVERIFY2(combined.startsWith("['") && combined.endsWith("']"), qPrintable(combined));
        QVERIFY2(!sequences.contains(combined), qPrintable(combined));
        sequences.insert(combined);

        // Drops two characters at either end, so "['FACE-', 'DENOISE-All']" gives "FACE-" and
        // "DENOISE-All". A pair without the space after its comma stays in one piece and fails the
        // next check.
        const QStringList codes = combined.mid(2, combined.size() - 4).split("', '");
        // The loader ignores a single code, so such an entry would have no effect.
        QVERIFY2(codes.size() >= 2, qPrintable(combined));
        for (const QString &code : codes) {
            const QRegularExpressionMatch match = codePattern.match(code);
            QVERIFY2(match.hasMatch() && knownCodes().contains(match.captured(1)), qPrintable(code));
            if (bareCodes.contains(match.captured(1)))
                QVERIFY2(match.captured(2).isEmpty(), qPrintable(code));
            else
                QVERIFY2(models.contains(match.captured(2)), qPrintable(code));
        }
        // Text has a rule of its own; a recorded text continuation would
        // slip past the text exclusions of an image without text.
        QVERIFY2(!codes.last().startsWith("TEXT"), qPrintable(combined));
    }
}

void TestFilterGenerator::shippedStatisticsAnswerCommonStacks_data()
{
    QTest::addColumn<QStringList>("applied");
    QTest::addColumn<QStringList>("excluded");

    const QStringList noText{"Text Recovery-All", "Text Recovery-Text"};
    const QString text = "Text Recovery-Text Recovery";
    QTest::newRow("faces excluded on a fresh image") << QStringList() << QStringList{"Face Recovery-"};
    // Each first filter is tried under two keys, for example "Inpaint-" with text excluded and
    // "Inpaint-,Text Recovery-" with text applied.
    for (const char *first : {"Denoise-All", "Face Recovery-", "Sharpen-Subject", "Sharpen-All",
                                 "Exposure Adjust-All", "White Balance Adjust-All", "Inpaint-"}) {
        QTest::addRow("%s, no text", first) << QStringList{first} << noText;
        QTest::addRow("%s, then text", first) << QStringList{first, text} << QStringList();
    }
    QTest::newRow("text first") << QStringList{text} << QStringList();
    QTest::newRow("portrait, no text") << QStringList{"Denoise-Background", "Sharpen-Subject"} << noText;
    QTest::newRow("three deep") << QStringList{"Denoise-All", text, "Sharpen-Subject"} << QStringList();
}

void TestFilterGenerator::shippedStatisticsAnswerCommonStacks()
{
    QFETCH(QStringList, applied);
    QFETCH(QStringList, excluded);

    TFilterGenerator generator;
    loadQuietly(generator, VORNE_FILTER_DATA_FILE);

    // Repeated because the answer is drawn: a wrong continuation with a share of one tenth shows
    // up within 50 draws with a chance of about 99.5 percent.
    for (int i = 0; i < 50; ++i) {
        const QString suggestion = generator.suggestNextFilter(applied, excluded);
        QVERIFY2(!suggestion.isEmpty(), "no suggestion");
        QVERIFY2(!applied.contains(suggestion) && !excluded.contains(suggestion), qPrintable(suggestion));
        // Needed besides the check above: a text continuation from the table would read "Text
        // Recovery-", which differs from the text tokens in both lists.
        QVERIFY2(!suggestion.startsWith("Text Recovery"), qPrintable(suggestion));
    }
}

// Provides a main() without a GUI, so the tests run without a display. The .moc include is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFilterGenerator)
#include "tst_filtergenerator.moc"
