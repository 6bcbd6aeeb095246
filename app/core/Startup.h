#pragma once

#include <QString>
#include <QStringList>

class TIntercom;
class TIntegrations;

// Free functions of the start-up: folders, logging, fonts, arguments and
// the relaunch without developer mode.

// argv[1] .. argv[argc - 1], each decoded as UTF-8.
QStringList getArgList(int argc, char **argv);
// The per-user log folder, computable before the application object exists.
QString logDirectoryPath();
// Sets up the logger and installs it as message handler; returns the log folder.
QString initializeLogging(bool plain, int level, bool unused = false);
// Bundle folders beside the executable's folder; they need the application object.
QString getModelDir(bool unused = false);
QString getFilterDataDir(bool unused = false);
QString getSampleImagesDir(bool unused = false);
// Registers the Inter fonts and makes Inter 12 pt the application font.
void setAppFont();
// Bounds the scene graph's texture atlas to 512 x 512 unless the environment
// sizes it. Qt sizes it after the window (2048 x 1024 for the default
// window, four times that for one filling a 4K screen) and the software
// renderer keeps all of it resident from the first image drawn; the window's icons fill a
// fraction of 512 x 512, and larger images get textures of their own.
// Call before the first window is shown.
void limitTextureAtlas();
// A dark application palette; the start-up does not use it.
void setAppStyle();
// Runs a command through the shell and logs it with its exit status.
void executeShellCommand(const QString &command);
// Stores developer mode off, gives up the single-instance channel, marks the
// run as ended cleanly, starts a new instance and ends this process with 0.
[[noreturn]] void exitDeveloperMode(TIntercom *channel, TIntegrations &integrations, const QString &logDirectory);
// Creates or truncates the clean-exit marker in the log folder.
void writeCleanExitMarker(const QString &logDirectory);
