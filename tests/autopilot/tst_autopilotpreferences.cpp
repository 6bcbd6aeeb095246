// The table of the Vureruviz preferences against the fields it names.
#include "autopilot/AutoPilotPreferences.h"
#include "PreferenceValues.h"

#include <QSet>
#include <QTest>

namespace {

using Row = AutoPilotPreferences::Row;

} // namespace

class TestAutoPilotPreferences : public QObject
{
    Q_OBJECT

private slots:
    // Each row reaches a field of its own, of the row's type, whose
    // initialiser is the row's default.
    void rowsOwnTheirFields()
    {
        const std::vector<Row> &table = AutoPilotPreferences::table();
        const AutoPilotPreferences defaults;
        for (int i = 0; i < int(table.size()); ++i) {
            const Row &row = table[size_t(i)];
            QCOMPARE(row.defaultValue.metaType(), row.type);
            QCOMPARE(defaults.get(QLatin1String(row.name)), row.defaultValue);

            const QVariant value = otherPreferenceValue(row, i);
            QVERIFY2(value.isValid(), row.name);
            AutoPilotPreferences p;
            QVERIFY2(p.set(QLatin1String(row.name), value), row.name);
            for (const Row &other : table) {
                const QVariant expected = &other == &row ? value : other.defaultValue;
                const QString what = QLatin1String(other.name) + QLatin1String(" after setting ")
                                     + QLatin1String(row.name);
                QVERIFY2(p.get(QLatin1String(other.name)) == expected, qPrintable(what));
            }
        }
    }

    // Names, settings keys and summary labels are each used once; a value the
    // command-line mode forces is not read from the settings.
    void namesKeysAndLabelsOnce()
    {
        QSet<QString> names, keys, labels;
        for (const Row &row : AutoPilotPreferences::table()) {
            QVERIFY2(!names.contains(QLatin1String(row.name)), row.name);
            names.insert(QLatin1String(row.name));
            if (row.settingsKey) {
                QVERIFY2(!keys.contains(QLatin1String(row.settingsKey)), row.settingsKey);
                keys.insert(QLatin1String(row.settingsKey));
            }
            if (row.summaryLabel) {
                QVERIFY2(!labels.contains(QLatin1String(row.summaryLabel)), row.summaryLabel);
                labels.insert(QLatin1String(row.summaryLabel));
            }
            QVERIFY2(!(row.commandLineForced && row.settingsKey), row.name);
        }
        QCOMPARE(AutoPilotPreferences::names().size(), qsizetype(names.size()));
    }

    void unknownName()
    {
        AutoPilotPreferences p;
        QVERIFY(!p.set(QStringLiteral("noSuchPreference"), 1));
        QVERIFY(!p.get(QStringLiteral("noSuchPreference")).isValid());
    }
};

QTEST_GUILESS_MAIN(TestAutoPilotPreferences)
#include "tst_autopilotpreferences.moc"
