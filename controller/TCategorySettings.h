#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The settings of one filter of one image: its category, the model it runs,
// the model's parameters, the selection it is restricted to and two flags.
// A plain value type; the owning TImageSettings keeps one per filter name.
class TCategorySettings
{
    Q_GADGET

public:
    TCategorySettings() = default;
    TCategorySettings(const QString &category, const QString &model, const QVariantMap &params, bool enabled);

    QString category() const { return m_category; }
    QString model() const { return m_model; }
    QVariantMap params() const { return m_params; }
    QVariantMap subjectSettings() const { return m_subjectSettings; }
    bool isEnabled() const { return m_enabled; }
    bool isLocked() const { return m_locked; }

    void setCategory(const QString &category);
    bool setModel(const QString &model);
    bool setParam(const QString &key, const QVariant &value);
    bool setParams(const QVariantMap &map);
    bool removeKeyFromParams(const QString &key);
    bool setSubjectSettings(const QVariantMap &map);
    void initializeSubject(const QString &model);
    bool isAuto() const;

    QVariantMap convertToMap(const QString &category, const QString &model, const QVariantMap &params) const;
    QVariantMap toMap() const;

    bool compareParams(const QVariantMap &reference) const;
    bool areEnhanceParamsEqual(const QVariantMap &sizeParams) const;
    static bool valuesAreEqual(const QVariant &a, const QVariant &b);
    static bool isEnhanceConstrainedByMax(const QVariantMap &sizeParams);
    static bool isEnhanceConstrainedByMin(const QVariantMap &sizeParams);

    QVariantMap denoiseToRaw() const;
    QVariantMap rawToDenoise() const;

private:
    QString m_category;
    QString m_model;
    QVariantMap m_params;
    QVariantMap m_subjectSettings;
    bool m_enabled = false;
    bool m_locked = false;
};

Q_DECLARE_METATYPE(TCategorySettings)
