#pragma once

// Puts the application's settings store, and its credential store, into a
// temporary folder of the process and empties it, so that the real settings
// object of the QML layer can stand where the window's would, at its
// defaults, without reading or touching the user's own preferences. Call it
// before each engine that needs a fresh store.

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include "AppIdentity.h"
#include "SecretStore.h"

inline void usePrivateSettingsStore()
{
    static QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    QSettings store(AppIdentity::settingsOrganization, AppIdentity::settingsApplication);
    store.clear();
    store.sync();
}
