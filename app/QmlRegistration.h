#pragma once

// Registers the native types with the QML engine, each in a module named
// after the type, version 1.0.
void registerQmlTypes();
