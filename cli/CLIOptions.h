#pragma once

#include <QList>
#include <QMultiMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include "CLIFormats.h"

// The options of the command-line mode, read from one table that also
// writes the help and the refusals. Reading the arguments never touches the
// disk; gatherInputs() does that afterwards, in the order of the arguments.

// What a command line asks for.
struct CliRun
{
    QString outputFolder;   // the last --output given; empty: each result next to its input
    bool overwrite = false;
    bool recursive = false;
    bool showSettings = false;
    bool skipProcessing = false;
    bool overrideAutopilot = false;
    OutputFileFormat outputFormat = OutputFileFormat::Preserve;
    int jpegQuality = 95;
    int pngCompression = 2;
    TiffCompression tiffCompression = TiffCompression::none;
    int tiffBitDepth = 16;
    // The key=value settings of the enhancements, by category. values()
    // lists the latest first; each switch adds "enabled=true" after the
    // settings that follow it.
    QMultiMap<QString, QString> categoryParams;
    QStringList inputs;   // the file and folder paths, as given
};

// Something left for after the reading, in the order of the arguments.
struct CliStep
{
    enum class Kind {
        Input,          // a path that must exist
        OutputFolder,   // a folder to find or make
        Warning,        // a line for standard error
        Enhancement,    // an enhancement switched on: a log line
    };
    Kind kind = Kind::Input;
    QString text;

    friend bool operator==(const CliStep &, const CliStep &) = default;
};

struct CliParse
{
    CliRun run;
    // Up to the refused option, when there is one.
    QList<CliStep> steps;
    // The refusal, exactly as standard error gets it.
    QString error;
    // 0, or -3 when an option was refused.
    int exitCode = 0;
};

[[nodiscard]] CliParse parseCommandLine(const QStringList &args);

// The inputs of a parsed command line on disk.
struct CliInputs
{
    QStringList files;        // image files, sorted, each once
    QSet<QString> folders;    // the folders given, cleaned
    // -3 when an option was refused (by the reading, or an output folder
    // that cannot be made); 0 otherwise, also when a path was missing and
    // the run is left without files.
    int exitCode = 0;
};

// Takes the steps in order: every output folder is found or made, every
// path must exist, as a link at least (the first missing one ends the
// steps), the warnings are written; then the reading's refusal, if any, is
// written. Files come from the paths given that are not folders (a pipe or
// a link that leads nowhere too, for the reader to refuse by name) and from
// the folders given (their subfolders too when recursive). Paths keep the
// file system's bytes (FileNames). Standard-error text goes to `writeError`.
[[nodiscard]] CliInputs gatherInputs(const CliParse &parse, const std::function<void(const QString &)> &writeError);

// "--help" or "-h" among the arguments, in any letter case.
bool cliWantsHelp(const QStringList &args);
// "--verbose" or "-v" among the arguments, in any letter case.
bool cliWantsVerbose(const QStringList &args);
// The help, each line ended by a line break.
QString cliHelpText();

// The enhancement categories, in the order of the words that name them on
// the command line.
QStringList cliSettingCategories();
