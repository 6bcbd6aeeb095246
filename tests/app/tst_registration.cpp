/*
 * Checks which native types a QML document can import and create, and which objects it finds in
 * the root context. Most checks compile a few lines of QML from memory on the shared m_engine and
 * compare the first error's text or the values of the created object's properties. Type
 * registration holds for the whole process, so the tests that depend on the types' own
 * registration stand before the one that calls registerQmlTypes(). The last test builds
 * ContextObjects with an engine of its own and looks up every published name there.
 */
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqml.h>
#include <QtTest>

#include "ContextObjects.h"
#include "QmlRegistration.h"
#include "SecretStore.h"
#include "TIntegrations.h"
#include "TIntercom.h"

namespace {

// Every native type the QML layer sees, each in the module of its own name.
const QList<QByteArray> ownModuleTypes = {
    "AppContext",       "AppState",       "TAuth",           "ImageCollectionHandler", "SupportHandler",
    "TControls",        "TEngineController", "TMaskController", "TPresetsManager",     "ImageDataUtils",
    "PropertyLinker",   "PropertyTracker", "MouseListener",  "GravatarIconDownloader", "TImageSettings",
    "TIntegrations",    "CropOverlay",    "TSettings",
};

} // namespace

// The slots run in the order written: the modules are tried before the
// program's own registration step runs, so the types show that they register
// with their modules alone.
class TestRegistration : public QObject
{
    Q_OBJECT

private:
    // Empty when the element is created, else the first error's text.
    QString createError(const QByteArray &module, const QByteArray &element)
    {
        // The component lives only for this call, while the engine and the types it has loaded
        // stay for the next one.
        QQmlComponent component(&m_engine);
        // For TAuth the document reads "import TAuth" and then "TAuth {}". The address is only the
        // base for messages and relative paths; no such file is read.
        component.setData("import " + module + "\n" + element + " {}\n", QUrl(QStringLiteral("file:///test.qml")));
        // create() hands the object to the caller, who has to delete it, and returns null when the
        // document does not compile.
        std::unique_ptr<QObject> object(component.create());
        if (object)
            return QString();
        // Only the description is returned, without address and position, so the expected texts
        // need not contain them. "no object" keeps a failure without any error from looking like
        // success, which is the empty string.
        return component.errors().isEmpty() ? QStringLiteral("no object") : component.errors().first().description();
    }

private slots:
    void uncreatableTypesSayWhy_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("reason");
        // The reasons are compared word for word and are not uniform: some name the type, others
        // describe it, and the one for TImageSettings lacks the words "from QML".
        QTest::newRow("AppContext") << QByteArray("AppContext") << QStringLiteral("Cannot create AppContext from QML");
        QTest::newRow("AppState") << QByteArray("AppState") << QStringLiteral("Cannot create AppState from QML");
        QTest::newRow("TAuth") << QByteArray("TAuth") << QStringLiteral("Cannot create TAuth from QML");
        QTest::newRow("ImageCollectionHandler") << QByteArray("ImageCollectionHandler")
                                                << QStringLiteral("Cannot create image collection from QML");
        QTest::newRow("SupportHandler") << QByteArray("SupportHandler")
                                        << QStringLiteral("Cannot create support handler from QML");
        QTest::newRow("TImageSettings") << QByteArray("TImageSettings") << QStringLiteral("Cannot create TImageSettings");
        QTest::newRow("TIntegrations") << QByteArray("TIntegrations")
                                       << QStringLiteral("Cannot create TIntegrations from QML");
    }

    void uncreatableTypesSayWhy()
    {
        QFETCH(QByteArray, type);
        QFETCH(QString, reason);
        // Module and element have the same name here. If the type could be created after all, the
        // result would be empty and the comparison would fail.
        QCOMPARE(createError(type, type), reason);
    }

    void creatableTypes_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QByteArray>("type");
        // One name serves as row tag, module and type, since each of these types has a module of
        // its own.
        for (const char *type : {"TControls", "TEngineController", "TMaskController", "TPresetsManager",
                                 "ImageDataUtils", "PropertyLinker", "PropertyTracker", "MouseListener",
                                 "GravatarIconDownloader", "CropOverlay", "TSettings"})
            QTest::newRow(type) << QByteArray(type) << QByteArray(type);
        // These types are offered a second time by the application module. The prefix keeps their
        // row tags apart from the ones above; QtTest copies the tag, so the temporary string may
        // go at the end of the statement.
        for (const char *type : {"CropOverlay", "MouseListener", "TPresetsManager"})
            QTest::newRow(QByteArray("pictora ").append(type).constData()) << QByteArray("pictora") << QByteArray(type);
        // Modules of the libraries.
        for (const char *type : {"TImageReader", "TImageWriter", "TThumbnailWriter", "QImageView", "TSelectionPreview"})
            QTest::newRow(QByteArray("TImageIO ").append(type).constData()) << QByteArray("TImageIO") << QByteArray(type);
        // Both also have a module of their own above, so each must be creatable through either
        // import.
        for (const char *type : {"TEngineController", "TMaskController"})
            QTest::newRow(QByteArray("TImageProcessor ").append(type).constData())
                << QByteArray("TImageProcessor") << QByteArray(type);
        for (const char *type : {"TEventTracker", "TCloud", "TUpdateChecker"})
            QTest::newRow(QByteArray("TNetwork ").append(type).constData()) << QByteArray("TNetwork") << QByteArray(type);
        for (const char *type : {"TImageUtils", "OSUtils"})
            QTest::newRow(QByteArray("TImageUtils ").append(type).constData())
                << QByteArray("TImageUtils") << QByteArray(type);
    }

    void creatableTypes()
    {
        QFETCH(QByteArray, module);
        QFETCH(QByteArray, type);
        // An empty text means that the object was created; createError() has already deleted it
        // again.
        QCOMPARE(createError(module, type), QString());
    }

    void enumerationsOfImageSettings()
    {
        QQmlComponent component(&m_engine);
        // QtObject comes from QtQml, so both imports are needed. The enumeration values are stored
        // in int properties, where C++ can read them.
        component.setData("import QtQml\nimport TImageSettings\nQtObject {\n"
                          "property int on: TImageSettings.On\n"
                          "property int inches: TImageSettings.Inches }\n",
                          QUrl(QStringLiteral("file:///enums.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // The numbers are fixed here because QML code and C++ have to agree on them. Neither is 0,
        // the value an int property has when nothing was assigned.
        QCOMPARE(object->property("on").toInt(), 3);
        QCOMPARE(object->property("inches").toInt(), 2);
    }

    // The native one of the application module's shared enumerations.
    void enumerationsOfTheApplicationModule()
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQml\nimport pictora\nQtObject {\n"
                          "property int unset: OptionalBoolean.Unset\n"
                          "property int no: OptionalBoolean.False\n"
                          "property int yes: OptionalBoolean.True }\n",
                          QUrl(QStringLiteral("file:///appenums.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // Unset is -1, so it differs from False, which is 0, and a choice not yet made is not
        // mistaken for a no.
        QCOMPARE(object->property("unset").toInt(), -1);
        QCOMPARE(object->property("no").toInt(), 0);
        QCOMPARE(object->property("yes").toInt(), 1);
    }

    // A module named after a type holds that type and no other one.
    void eachModuleHoldsItsOwnTypeOnly()
    {
        // With 18 names this makes 18 checks for a module's own type and 18 x 17 = 306 for the
        // other ones.
        for (const QByteArray &module : ownModuleTypes) {
            QQmlComponent component(&m_engine);
            // The import comes first, so that the module's types are registered before qmlTypeId()
            // asks for them. That function returns a negative number for a type it does not find
            // in the given module and version.
            component.setData("import QtQml\nimport " + module + "\nQtObject {}\n", QUrl(QStringLiteral("file:///m.qml")));
            std::unique_ptr<QObject> object(component.create());
            QVERIFY2(object, qPrintable(component.errorString()));
            QVERIFY2(qmlTypeId(module.constData(), 1, 0, module.constData()) >= 0, module.constData());
            for (const QByteArray &other : ownModuleTypes) {
                // The module's own type was checked above and would fail this opposite check.
                if (other != module)
                    QVERIFY2(qmlTypeId(module.constData(), 1, 0, other.constData()) < 0,
                             (module + " holds " + other).constData());
            }
        }
    }

    void fileUtilsIsANameOnly()
    {
        // Has to come before the registration below, which cannot be undone within the process.
        QCOMPARE(createError("FileUtils", "FileUtils"), QStringLiteral("module \"FileUtils\" is not installed"));

        registerQmlTypes();
        // The module is known now, but the type still cannot be created; the error changes from a
        // missing module to the reason given at registration.
        QCOMPARE(createError("FileUtils", "FileUtils"),
                 QStringLiteral("FileUtils is provided by the file utilities module"));
        // The module exists, so a document may import it for other reasons.
        QQmlComponent component(&m_engine);
        component.setData("import QtQml\nimport FileUtils\nQtObject {}\n", QUrl(QStringLiteral("file:///f.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
    }

    void everyContextPropertyIsPublished()
    {
        const QStringList names = {
            QStringLiteral("appContext"), QStringLiteral("appState"),   QStringLiteral("tAuth"),
            QStringLiteral("imageCollectionHandler"), QStringLiteral("supportHandler"), QStringLiteral("tIntegrations"),
            QStringLiteral("tIntercom"),  QStringLiteral("TFormat"),    QStringLiteral("TMathUtils"),
            QStringLiteral("macUtils"),   QStringLiteral("themeListener"), QStringLiteral("filterGenerator"),
        };
        // Comparing lists also compares their order, so a name that is added, removed or moved has
        // to be changed here too.
        QCOMPARE(ContextObjects::contextPropertyNames(), names);

        // Put in place before the objects below are built, so that whatever asks for the store
        // from then on gets the one in memory and not the system's.
        SecretStore::setInstance(std::make_unique<MemorySecretStore>());
        QTemporaryDir dir;
        // Declared before "objects" and so destroyed after it: the engine's context refers to both
        // integrations and intercom for as long as the engine exists.
        TIntegrations integrations(QStringList{QStringLiteral("app")});
        TIntercom intercom(qApp);
        ContextObjects objects(dir.path() + QStringLiteral("/models"), dir.path() + QStringLiteral("/Logs"),
                               dir.path() + QStringLiteral("/Sample Images"), false);
        // The engine has to exist before publish() can set properties on its root context.
        objects.createEngine();
        objects.publish(integrations, &intercom, dir.path() + QStringLiteral("/likely_f_sel_combs.json"));

        QQmlContext *root = objects.engine().rootContext();
        for (const QString &name : names) {
            // A name that was not set gives an invalid variant, which becomes a null pointer, and
            // the message then tells which name it was.
            QObject *object = root->contextProperty(name).value<QObject *>();
            QVERIFY2(object, qPrintable(name));
        }
        // Beyond being set, these two names must lead to the very objects that were built or
        // passed in here, not to copies or others of the same type.
        QCOMPARE(root->contextProperty(QStringLiteral("appContext")).value<QObject *>(), &objects.appContext());
        QCOMPARE(root->contextProperty(QStringLiteral("tIntercom")).value<QObject *>(), &intercom);
        const QStringList paths = objects.engine().importPathList();
        // Qt may list a resource folder with either prefix, so both spellings are accepted.
        QVERIFY2(paths.contains(QStringLiteral(":/BrisaUI")) || paths.contains(QStringLiteral("qrc:/BrisaUI")), qPrintable(paths.join(u',')));
    }

private:
    // Shared by all tests but the last and kept until the end, so a module loaded by one test
    // stays loaded for the next.
    QQmlEngine m_engine;
};

// The application object it creates is also the qApp that is passed to TIntercom above.
QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
