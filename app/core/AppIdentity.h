#pragma once

#include <QString>

// Names and numbers that identify the application.
namespace AppIdentity {
inline const QString organizationName = QStringLiteral("Vorne Labs LLC");
inline const QString applicationName = QStringLiteral("Vorne Didiv Zidi");
inline const QString version = QStringLiteral("1.1.0.2b");
inline const QString copyrightYear = QStringLiteral("2025");
// The one settings store, shared by native code, the command-line mode and
// the QML settings object.
inline const QString settingsOrganization = QStringLiteral("VorneLabs");
inline const QString settingsApplication = QStringLiteral("Vorne Didiv Zidi");
// The family product whose settings are migrated once.
inline const QString familyApplication = QStringLiteral("Vorne Lumetra Zidi");
} // namespace AppIdentity
