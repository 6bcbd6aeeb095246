#include "TSettings.h"

#include <QColor>
#include <QDateTime>
#include <QJSValue>
#include <QMetaMethod>
#include <QRectF>
#include <QtDebug>

#include <cmath>
#include <optional>

#include "AppIdentity.h"
#include "SecretStore.h"

namespace {

bool isSecret(const QString &key)
{
    return secretSettingKeys.contains(key);
}

// A value as plain variants: JS objects and arrays become maps and lists, at
// every depth.
QVariant plain(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return plain(value.value<QJSValue>().toVariant());
    switch (value.typeId()) {
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant &item : list)
            item = plain(item);
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = plain(it.value());
        return map;
    }
    default:
        return value;
    }
}

bool isRemoval(const QVariant &value)
{
    return !value.isValid() || value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

// The form a value takes in the file: colours as their names, so that the
// file stays readable; everything else as it is.
QVariant toStored(const QVariant &value)
{
    const QVariant v = plain(value);
    if (v.typeId() == QMetaType::QColor) {
        const QColor color = v.value<QColor>();
        return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
    }
    return v;
}

bool isListType(int id)
{
    return id == QMetaType::QVariantList || id == QMetaType::QStringList;
}

// Reads a text of the file as a flag; anything but the two words and the
// two digits is no flag.
std::optional<bool> toFlag(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    const QString text = stored.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// The stored value converted to the type `type`; nothing when it does not
// convert. An INI file gives scalars back as text, lists of texts as string
// lists, a one-element list or a map as the variant it was.
std::optional<QVariant> convertStored(const QVariant &stored, QMetaType type)
{
    const int id = type.id();
    if (isListType(id)) {
        QVariantList list;
        if (!stored.isValid())
            list = {};
        else if (stored.typeId() == QMetaType::QString)
            list = stored.toString().isEmpty() ? QVariantList() : QVariantList{stored};
        else if (isListType(stored.typeId()))
            list = stored.toList();
        else
            return std::nullopt;
        if (id == QMetaType::QStringList)
            return QVariant(QVariant(list).toStringList());
        return QVariant(list);
    }
    if (!stored.isValid())
        return std::nullopt;
    switch (id) {
    case QMetaType::QVariantMap:
        if (stored.typeId() == QMetaType::QVariantMap)
            return stored;
        return std::nullopt;
    case QMetaType::Bool:
        if (const auto flag = toFlag(stored))
            return QVariant(*flag);
        return std::nullopt;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const double number = stored.toString().trimmed().toDouble(&ok);
        if (!ok || number != std::floor(number))
            return std::nullopt;
        QVariant result = QVariant::fromValue(qint64(number));
        result.convert(type);
        return result;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        bool ok = false;
        const double number = stored.typeId() == QMetaType::QString ? stored.toString().trimmed().toDouble(&ok)
                                                                     : stored.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        QVariant result(number);
        result.convert(type);
        return result;
    }
    case QMetaType::QString:
        if (stored.canConvert<QString>())
            return QVariant(stored.toString());
        return std::nullopt;
    case QMetaType::QColor: {
        const QColor color = stored.typeId() == QMetaType::QColor ? stored.value<QColor>()
                                                                  : QColor::fromString(stored.toString());
        if (!color.isValid())
            return std::nullopt;
        return QVariant(color);
    }
    default: {
        QVariant result = stored;
        if (stored.metaType() != type && !result.convert(type))
            return std::nullopt;
        return result;
    }
    }
}

} // namespace

TSettings::TSettings(QObject *parent)
    : QObject(parent), m_settings(AppIdentity::settingsOrganization, AppIdentity::settingsApplication)
{
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(writeDelayMs);
    connect(&m_writeTimer, &QTimer::timeout, this, &TSettings::store);
}

TSettings::~TSettings()
{
    if (m_complete) {
        store();
        m_settings.sync();
    }
}

QList<QMetaProperty> TSettings::declaredProperties() const
{
    QList<QMetaProperty> result;
    const QMetaObject *meta = metaObject();
    for (int i = staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // A read-only property is a value shown beside the settings, not one.
        if (property.isWritable())
            result.append(property);
    }
    return result;
}

QStringList TSettings::keys() const
{
    QStringList names;
    for (const QMetaProperty &property : declaredProperties())
        names.append(QString::fromLatin1(property.name()));
    return names;
}

void TSettings::componentComplete()
{
    load();
    const int slot = staticMetaObject.indexOfSlot("onPropertyChanged()");
    for (const QMetaProperty &property : declaredProperties()) {
        m_values.insert(QString::fromLatin1(property.name()), plain(property.read(this)));
        if (property.hasNotifySignal())
            QMetaObject::connect(this, property.notifySignalIndex(), this, slot);
    }
    m_complete = true;
}

void TSettings::load()
{
    m_loading = true;
    SecretStore &secrets = SecretStore::instance();
    for (const QMetaProperty &property : declaredProperties()) {
        const QString key = QString::fromLatin1(property.name());
        if (isSecret(key)) {
            QString value = secrets.read(key).value_or(QString());
            m_secrets.insert(key, value);
            // A value left in the file by an earlier version is read too, and
            // moved out once the credential store holds it.
            if (value.isEmpty() && m_settings.contains(key)) {
                value = m_settings.value(key).toString();
                storeSecret(key, value);
            }
            if (!value.isEmpty())
                property.write(this, value);
            continue;
        }
        if (!m_settings.contains(key))
            continue;
        const QVariant stored = m_settings.value(key);
        QMetaType type = property.metaType();
        if (type.id() == QMetaType::QVariant || type == QMetaType::fromType<QJSValue>()) {
            const QVariant current = plain(property.read(this));
            // A property declared without a default takes what was stored.
            if (!current.isValid()) {
                property.write(this, stored);
                continue;
            }
            type = current.metaType();
        }
        if (const auto converted = convertStored(stored, type))
            property.write(this, *converted);
        else
            qWarning().noquote() << "Ignoring the stored setting" << key << "=" << stored.toString()
                                 << "- it is no" << type.name() << "; keeping the default";
    }
    m_loading = false;
}

void TSettings::onPropertyChanged()
{
    if (m_loading)
        return;
    // The values are taken as they change: while the object is destroyed its
    // declared properties can no longer be read.
    const int signal = senderSignalIndex();
    for (const QMetaProperty &property : declaredProperties()) {
        if (property.notifySignalIndex() == signal)
            m_values.insert(QString::fromLatin1(property.name()), plain(property.read(this)));
    }
    m_writeTimer.start();
}

void TSettings::store()
{
    m_writeTimer.stop();
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (isSecret(it.key()))
            storeSecret(it.key(), it.value().toString());
        else
            m_settings.setValue(it.key(), toStored(it.value()));
    }
}

void TSettings::storeSecret(const QString &key, const QString &value)
{
    SecretStore &secrets = SecretStore::instance();
    if (m_secrets.value(key) != value) {
        const bool done = value.isEmpty() ? secrets.remove(key) : secrets.write(key, value);
        if (!done) {
            qWarning().noquote() << "Could not keep" << key << "in the credential store";
            return;
        }
        m_secrets.insert(key, value);
    }
    // The credential store holds it: no copy stays in the file.
    if (m_settings.contains(key)) {
        m_settings.remove(key);
        qInfo().noquote() << "Moved a secret from the settings file to the credential store:" << key;
    }
}

QVariant TSettings::value(const QString &key, const QVariant &defaultValue) const
{
    if (isSecret(key)) {
        const QString secret = SecretStore::instance().read(key).value_or(QString());
        if (!secret.isEmpty())
            return secret;
    }
    return m_settings.value(key, defaultValue);
}

void TSettings::setValue(const QString &key, const QVariant &value)
{
    // A declared setting follows, so that the object and the store agree.
    if (m_values.contains(key) && !isRemoval(value)) {
        const QMetaObject *meta = metaObject();
        meta->property(meta->indexOfProperty(key.toLatin1().constData())).write(this, plain(value));
    }
    if (isSecret(key)) {
        storeSecret(key, isRemoval(value) ? QString() : plain(value).toString());
        return;
    }
    if (isRemoval(value))
        m_settings.remove(key);
    else
        m_settings.setValue(key, toStored(value));
}

void TSettings::sync()
{
    if (m_complete)
        store();
    m_settings.sync();
}
