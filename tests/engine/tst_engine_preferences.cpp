// The Vureruviz preferences as properties of the engine, driven by their
// table: every property reaches the analysis before it notifies, notifies once
// per change, and the engine, the preferences and the table name the same set.
#include "TEngineController.h"
#include "PreferenceValues.h"
#include "autopilot/AutoPilotAnalyzer.h"

#include <QMetaProperty>
#include <QtTest>

#include <algorithm>

namespace {

using Row = AutoPilotPreferences::Row;


// Looks the property up in the static meta-object, so no engine instance is needed. An unknown
// name gives index -1, which is turned into an invalid QMetaProperty; callers catch it through
// isValid() or a failed write.
QMetaProperty engineProperty(const char *name)
{
    const QMetaObject &meta = TEngineController::staticMetaObject;
    const int index = meta.indexOfProperty(name);
    return index < 0 ? QMetaProperty() : meta.property(index);
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Records each notification of a preference with the value the analysis held
// when it arrived.
class NotifyProbe : public QObject
{
    Q_OBJECT
public:
    // The analyzer is borrowed: it belongs to the engine, so the engine must outlive the probe.
    explicit NotifyProbe(const AutoPilotAnalyzer *analyzer) : m_analyzer(analyzer) {}

    void watch(TEngineController *engine, const QMetaProperty &property)
    {
        // One slot serves every watched signal, so the connection is made from meta-methods
        // instead of one handler per property. A failing QVERIFY returns from watch() only, not
        // from the test that called it.
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("notified()"));
        QVERIFY(connect(engine, property.notifySignal(), this, slot));
        // The signal index is the key that notified() later looks up, so each watched property
        // needs a notify signal of its own; two sharing one would overwrite each other's name.
        m_names.insert(property.notifySignalIndex(), QString::fromLatin1(property.name()));
    }

    qsizetype total() const { return m_total; }
    QVariantList seen(const QString &name) const { return m_seen.value(name); }

public slots:
    void notified()
    {
        // senderSignalIndex() is meaningful only while a signal is being delivered. Engine and
        // probe live in one thread, so the slot runs inside the emission and reads what the
        // analysis holds at that very moment.
        const QString name = m_names.value(senderSignalIndex());
        m_seen[name].append(m_analyzer->preferences().get(name));
        ++m_total;
    }

private:
    const AutoPilotAnalyzer *m_analyzer;
    QHash<int, QString> m_names;
    QHash<QString, QVariantList> m_seen;
    qsizetype m_total = 0;
};

class TestEnginePreferences : public QObject
{
    Q_OBJECT

private slots:
    void sameSetEverywhere()
    {
        QStringList tableNames;
        for (const Row &row : AutoPilotPreferences::table())
            tableNames << QString::fromLatin1(row.name);
        // removeDuplicates() returns how many entries it dropped, so 0 proves the names unique and
        // leaves the list intact for the ordered comparison that follows.
        QCOMPARE(tableNames.removeDuplicates(), qsizetype(0));
        QCOMPARE(AutoPilotPreferences::names(), tableNames);

        // Every writable property of the engine but its own inputs is a preference.
        const QStringList engineInputs{"objectName", "inputImage", "params", "modelDirectory", "exporting",
                                       "token", "appVersion", "deviceId", "exportIsDng", "overlayColor",
                                       "isCli", "showMinorSettings", "useNeuralEngine"};
        QStringList engineNames;
        const QMetaObject &meta = TEngineController::staticMetaObject;
        // Starting at 0 takes in the properties inherited from QObject, which is why objectName
        // stands among the excluded inputs.
        for (int i = 0; i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            if (property.isWritable() && !engineInputs.contains(QLatin1String(property.name())))
                engineNames << QString::fromLatin1(property.name());
        }
        // Both sides are sorted because the engine may declare its properties in another order
        // than the table.
        QCOMPARE(sorted(engineNames), sorted(tableNames));
    }

    void propertiesFollowTheTable()
    {
        TEngineController engine;
        const auto *analyzer = engine.findChild<AutoPilotAnalyzer *>();
        QVERIFY(analyzer);
        const AutoPilotPreferences defaults;
        for (const Row &row : AutoPilotPreferences::table()) {
            const QMetaProperty property = engineProperty(row.name);
            QVERIFY2(property.isValid(), row.name);
            // Types are compared on their own because QVariant equality converts between numbers:
            // an int 1 equals a double 1.0.
            QCOMPARE(property.metaType(), row.type);
            QVERIFY2(property.isWritable(), row.name);
            QVERIFY2(property.hasNotifySignal(), row.name);
            QCOMPARE(property.notifySignal().name(), QByteArray(row.name) + "Changed");
            QCOMPARE(row.defaultValue.metaType(), row.type);
            QCOMPARE(defaults.get(QLatin1String(row.name)), row.defaultValue);
            QCOMPARE(engine.property(row.name), row.defaultValue);
            QCOMPARE(analyzer->preferences().get(QLatin1String(row.name)), row.defaultValue);
        }
    }

    void everyWriteReachesTheAnalysis()
    {
        TEngineController engine;
        const auto *analyzer = engine.findChild<AutoPilotAnalyzer *>();
        QVERIFY(analyzer);
        NotifyProbe probe(analyzer);
        const std::vector<Row> &table = AutoPilotPreferences::table();
        for (const Row &row : table)
            probe.watch(&engine, engineProperty(row.name));

        QVariantList written;
        for (const Row &row : table) {
            const QVariant value = otherPreferenceValue(row, int(written.size()));
            QVERIFY2(value.isValid(), row.name);
            QVERIFY2(value != row.defaultValue, row.name);
            QVERIFY2(engineProperty(row.name).write(&engine, value), row.name);
            // Appended before the checks, so written.size() is the number of writes so far: after
            // the third row the probe must have counted exactly 3, and a write that also notified
            // another preference would break that.
            written << value;
            // One notification, by the written property, after the analysis has the value.
            QCOMPARE(probe.total(), written.size());
            QCOMPARE(probe.seen(QLatin1String(row.name)), QVariantList{value});
        }

        const AutoPilotPreferences seen = analyzer->preferences();
        for (size_t i = 0; i < table.size(); ++i) {
            // Read again after the last write, this shows that no later write disturbed an earlier
            // value. The table and the written list share their order, so one index serves both.
            QCOMPARE(seen.get(QLatin1String(table[i].name)), written[qsizetype(i)]);
            QCOMPARE(engine.property(table[i].name), written[qsizetype(i)]);
        }

        // The same value again changes nothing and says nothing.
        for (size_t i = 0; i < table.size(); ++i)
            QVERIFY(engineProperty(table[i].name).write(&engine, written[qsizetype(i)]));
        QCOMPARE(probe.total(), written.size());
    }
};

QTEST_GUILESS_MAIN(TestEnginePreferences)
#include "tst_engine_preferences.moc"
