#pragma once

#include <QHash>
#include <QMetaProperty>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlparserstatus.h>
#include <QtQmlIntegration/qqmlintegration.h>

// The settings object of the QML layer over the application's one store,
// QSettings("VorneLabs", "Vorne Didiv Zidi"), whatever the application's
// organisation name. Every property a document declares on it is a key of
// the store and its initial value the key's default:
//
//     TSettings { property bool hasMigrated: false; property var recentFiles: [] }
//
// When the object is complete each key found in the store is read and
// converted to the property's type (for `var` properties the type of the
// default); a value that does not convert keeps the default. After a change
// every declared property is written, changes within one short interval
// together, and again when the object is destroyed. The secrets ("token",
// "developerCode") never touch the file: they go through the credential store
// (SecretStore); a value still found in the file is read as well and moved
// out once the credential store holds it.
class TSettings : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

public:
    explicit TSettings(QObject *parent = nullptr);
    ~TSettings() override;

    // The stored value of any key (declared or not), or defaultValue when the
    // store has none.
    Q_INVOKABLE QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    // Stores a value under any key; undefined or null removes the key.
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    // Writes pending changes and the file at once.
    Q_INVOKABLE void sync();
    // The names of the declared settings, in declaration order.
    Q_INVOKABLE QStringList keys() const;

    // How long changes are gathered before they are written.
    static constexpr int writeDelayMs = 250;

    void classBegin() override {}
    void componentComplete() override;

private slots:
    void onPropertyChanged();

private:
    QList<QMetaProperty> declaredProperties() const;
    void load();
    void store();
    void storeSecret(const QString &key, const QString &value);

    mutable QSettings m_settings;
    QTimer m_writeTimer;
    bool m_complete = false;
    bool m_loading = false;
    // Every declared setting's value as of its last change.
    QVariantMap m_values;
    // The secrets as the credential store last held them.
    QHash<QString, QString> m_secrets;
};
