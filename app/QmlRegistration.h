#pragma once

// What the QML engine cannot learn from the modules themselves: the native
// types declare themselves, each in a module named after the type (version
// 1.0), and are imported with their modules. This registers the module
// "FileUtils", which holds the name only, and the image meta type.
void registerQmlTypes();
