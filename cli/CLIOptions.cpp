/*
 * Turns command-line arguments into a CliRun and a list of steps, then turns those steps into
 * files and folders on disk. parseCommandLine() runs a Reader over the arguments; it looks each
 * option up in static tables and stops at the first refusal. gatherInputs() must come afterwards,
 * because it replays the recorded steps and also writes the refusal that the reading stored. The
 * help is built from the same tables and from a default CliRun, so a changed range, word or
 * default shows up in the parsing, the refusals and the help together.
 */
#include "CLIOptions.h"

#include <QDir>
#include <QtDebug>

#include <cmath>
#include <span>
#include <utility>

#include "FileNames.h"
#include "TImageUtils.h"
#include "engine/ModelInfo.h"

namespace {

// ---------------------------------------------------------------- the table

enum Section { General, FileFormat, FormatSpecific, Debugging, Settings };

struct SectionHelp
{
    const char *title;
    const char *notes;   // lines under the title, or nullptr
};

// Indexed by Section in cliHelpText(), so the rows must stay in the order of that enum, with one
// row for each value.
const SectionHelp sections[] = {
    {"Options:", nullptr},
    {"File Format Options:", nullptr},
    {"Format Specific Options:", nullptr},
    {"Debug Options:", nullptr},
    {"Settings Options:",
     "    Note: EXPERIMENTAL. The API for changing the processing settings is experimental and subject to change.\n"
     "          After enabling an enhancement you may specify settings to override."},
};

// A number option: a range, or just its two ends.
struct NumberRule
{
    // A pointer to member lets one rule both store the number in the run being read and fetch the
    // default from a fresh CliRun for the help.
    int CliRun::*value;
    int low;
    int high;
    bool endsOnly;             // `low` or `high`, nothing between
    const char *refusal;       // first line of a refusal
    const char *expectedEnd;   // closes the expectation when the value is no number
};

// The value is an enum cast to int, so that lists for different enums share one type; the rule's
// set() casts it back.
struct Word
{
    const char *word;
    int value;
};

// A word option: one of a list of words, in any letter case.
struct WordRule
{
    // A view of a static array, not a copy. wordList() needs at least two words here to read
    // properly, and none at all would break its takeLast().
    std::span<const Word> words;
    void (*set)(CliRun &run, int value);
    int (*get)(const CliRun &run);
    bool quoted;            // the words are quoted in the help and the refusal
    const char *refusal;    // %1: the word given (in lower case), %2: the words
};

// Words must be written in lower case, since readWord() compares them unchanged with a lowered
// value. Where two words share a value, defaultWord() names the first, so "jpg" stands before
// "jpeg" on purpose of display.
const Word formatWords[] = {
    {"jpg", int(OutputFileFormat::JPEG)}, {"jpeg", int(OutputFileFormat::JPEG)},
    {"png", int(OutputFileFormat::PNG)},  {"tif", int(OutputFileFormat::TIFF)},
    {"tiff", int(OutputFileFormat::TIFF)}, {"dng", int(OutputFileFormat::DNG)},
    {"preserve", int(OutputFileFormat::Preserve)},
};

const Word tiffCompressionWords[] = {
    {"none", int(TiffCompression::none)},
    {"lzw", int(TiffCompression::lzw)},
    {"zip", int(TiffCompression::zip)},
};

const WordRule formatRule{
    formatWords,
    [](CliRun &run, int value) { run.outputFormat = OutputFileFormat(value); },
    [](const CliRun &run) { return int(run.outputFormat); },
    false,
    "Invalid file format specified:%1Expected one of: %2.",
};

const WordRule tiffCompressionRule{
    tiffCompressionWords,
    [](CliRun &run, int value) { run.tiffCompression = TiffCompression(value); },
    [](const CliRun &run) { return int(run.tiffCompression); },
    true,
    "Invalid TIFF compression given: %1\nExpected one of %2\n",
};

// Both ends are allowed. For 101 the refusal reads "[CLI] Invalid JPEG quality given", then
// "Expected number from 0 to 100, but got 101".
const NumberRule qualityRule{&CliRun::jpegQuality, 0, 100, false, "[CLI] Invalid JPEG quality given", ""};
const NumberRule compressionRule{&CliRun::pngCompression, 0, 10, false, "[CLI] Invalid PNG compression given", ""};
// With only the ends allowed, 12 is refused with "Expected either 8 or 16, but got 12", while
// "abc" gives "Invalid bit depth given: abc" and "Expected either 8 or 16."
const NumberRule bitDepthRule{&CliRun::tiffBitDepth, 8, 16, true, "Invalid bit depth given", "."};

// Decides which branch of Reader::apply() runs, and so how many arguments after the option are
// consumed.
enum class Takes {
    Nothing,       // a switch
    Folder,        // the output folder
    Number,        // a number of `number`
    Word,          // a word of `words`
    Enhancement,   // key=value settings, up to the first argument that is none
};

// One option. Names are matched in lower case, after one or two dashes.
// The help line is "    <label>: <help>", where %1 in the help is what the
// option accepts and %2 its default (for an enhancement, %1 is its title).
struct Option
{
    Section section;
    const char *name;
    const char *alias = nullptr;
    Takes takes = Takes::Nothing;
    // Null for a switch that is accepted but stores nothing, such as "cli", "log" and "verbose";
    // cliWantsVerbose() looks for the last of these on its own.
    bool CliRun::*flag = nullptr;          // a switch that sets this
    // Must be set when `takes` is Number, as apply() dereferences it without a check.
    const NumberRule *number = nullptr;
    // Must be set when `takes` is Word or `wordsAreSwitches` is true; both paths dereference it
    // unchecked.
    const WordRule *words = nullptr;
    bool wordsAreSwitches = false;         // each word is an option of its own as well
    const char *help = nullptr;            // nullptr: not in the help
    const char *more = nullptr;            // further help lines, whole
    // Replaces the whole label, so an alias has to be spelled out in it; helpLine() adds none in
    // that case.
    const char *label = nullptr;           // when not "--name, -alias"
    const char *title = nullptr;
};

const char *const enhancementHelp = "Turn on the %1 enhancement. Pass enabled=false to turn it off instead.";

// In the order of the help; an option named twice is read by its first row.
const Option options[] = {
    {.section = General,
     .name = "cli",
     .help = "Required to access CLI mode, otherwise images are treated as if passed by an external editor."},
    {.section = General, .name = "log"},
    {.section = General,
     .name = "output",
     .alias = "o",
     .takes = Takes::Folder,
     .help = "Output folder to save images to. If it doesn't exist the program will attempt to create it."},
    {.section = General,
     .name = "overwrite",
     .flag = &CliRun::overwrite,
     .help = "Allow overwriting of files. THIS IS DESTRUCTIVE."},
    {.section = General,
     .name = "recursive",
     .alias = "r",
     .flag = &CliRun::recursive,
     .help = "If given a folder path, it will recurse into subdirectories instead of just grabbing top level files.",
     .more = "        Note: If output folder is specified, the input folder's structure will be recreated within the "
             "output as necessary."},
    {.section = FileFormat,
     .name = "format",
     .alias = "f",
     .takes = Takes::Word,
     .words = &formatRule,
     .wordsAreSwitches = true,
     .help = "Set the output format. Accepts %1. Default: %2",
     .more = "        Note: Preserve will attempt to preserve the exact input extension, but RAW files will still be "
             "converted to DNG."},
    {.section = FormatSpecific,
     .name = "quality",
     .alias = "q",
     .takes = Takes::Number,
     .number = &qualityRule,
     .help = "JPEG quality for output. Must be %1. Default: %2"},
    {.section = FormatSpecific,
     .name = "compression",
     .alias = "c",
     .takes = Takes::Number,
     .number = &compressionRule,
     .help = "PNG compression amount. Must be %1. Default: %2"},
    {.section = FormatSpecific,
     .name = "bit-depth",
     .alias = "d",
     .takes = Takes::Number,
     .number = &bitDepthRule,
     .help = "TIFF bit depth. Must be %1. Default: %2"},
    {.section = FormatSpecific,
     .name = "tiff-compression",
     .alias = "tc",
     .takes = Takes::Word,
     .words = &tiffCompressionRule,
     .help = "TIFF compression format. Must be %1.",
     .more = "        Note: lzw is not allowed on 16-bit output and will be converted to zip.",
     .label = "--tiff-compression: -tc"},
    {.section = Debugging,
     .name = "showSettings",
     .flag = &CliRun::showSettings,
     .help = "Shows the Vureruviz settings for images before they are processed"},
    {.section = Debugging,
     .name = "skipProcessing",
     .flag = &CliRun::skipProcessing,
     .help = "Skips processing the image (e.g., if you just want to know the settings)"},
    {.section = Debugging, .name = "verbose", .alias = "v", .help = "Print more log entries to console."},
    {.section = Settings,
     .name = "showSettings",
     .flag = &CliRun::showSettings,
     .help = "Prints out the final settings used when processing."},
    {.section = Settings,
     .name = "override",
     .flag = &CliRun::overrideAutopilot,
     .help = "If specified, any model settings will fully replace Vureruviz settings.",
     .more = "                Default behavior will merge other options into Vureruviz settings."},
    {.section = Settings, .name = "upscale", .takes = Takes::Enhancement, .help = enhancementHelp, .title = "Upscale"},
    {.section = Settings, .name = "noise", .takes = Takes::Enhancement, .help = enhancementHelp, .title = "Denoise"},
    {.section = Settings, .name = "sharpen", .takes = Takes::Enhancement, .help = enhancementHelp, .title = "Sharpen"},
    {.section = Settings,
     .name = "lighting",
     .takes = Takes::Enhancement,
     .help = enhancementHelp,
     .title = "Adjust lighting"},
    {.section = Settings,
     .name = "color",
     .takes = Takes::Enhancement,
     .help = enhancementHelp,
     .title = "Balance color"},
};

// An option whose name holds one of these words switches on the enhancement
// of its category; the first word found decides ("--rawnoise" is Denoise).
struct EnhancementWord
{
    // Searched for anywhere inside the lowered option name, so it must be lower case. A shortened
    // stem catches several forms: "upscal" fits both "--upscale" and "--upscaling".
    const char *word;
    const char *category;
};

// The order matters twice: it settles names that hold two of the words, and it is the order
// cliSettingCategories() returns.
const EnhancementWord enhancementWords[] = {
    {"color", "White Balance Adjust"}, {"face", "Face Recovery"}, {"light", "Exposure Adjust"},
    {"nois", "Denoise"},               {"raw", "RAW"},            {"sharpen", "Sharpen"},
    {"upscal", "Enhance"},
};

// Where an exit status keeps only its low byte, -1 is seen as 255 and -3 as 253, hence the numbers
// in brackets.
const char *const returnValues = "Return values:\n"
                                 "    0 - Success\n"
                                 "    1 - Some files could not be processed.\n"
                                 "    -1 (255) - No valid files passed.\n"
                                 "    -3 (253) - An invalid argument was found.\n";

// ---------------------------------------------------------------- texts

QString latin(const char *text)
{
    // Bytes are read as Latin-1, so texts in the tables have to stay within it; a UTF-8 sequence
    // would come out as several wrong characters.
    return QString::fromLatin1(text);
}

// "a, b, or c"
QString wordList(const WordRule &rule)
{
    // For the TIFF compression rule, which asks for quotes, the result is "none", "lzw", or "zip"
    // with each word in its quotes.
    QStringList words;
    for (const Word &word : rule.words)
        words.append(rule.quoted ? QLatin1Char('"') + latin(word.word) + QLatin1Char('"') : latin(word.word));
    const QString last = words.takeLast();
    return words.join(QLatin1String(", ")) + QLatin1String(", or ") + last;
}

QString defaultWord(const WordRule &rule)
{
    // The member initialisers of CliRun are the single source of defaults. Changing one there
    // changes the help without touching the tables.
    const int value = rule.get(CliRun{});
    for (const Word &word : rule.words) {
        if (word.value == value)
            return latin(word.word);
    }
    // Reached when no word stands for the default value; the help then shows nothing in place of
    // %2.
    return {};
}

// What a number option accepts, as the help and the refusals spell it.
QString accepted(const NumberRule &rule, bool forHelp)
{
    if (rule.endsOnly)
        return QStringLiteral("either %1 or %2").arg(rule.low).arg(rule.high);
    // The help says "between 0 and 100" where a refusal says "number from 0 to 100", because each
    // is set into a different sentence.
    return (forHelp ? QStringLiteral("between %1 and %2") : QStringLiteral("number from %1 to %2"))
        .arg(rule.low)
        .arg(rule.high);
}

// For the quality row this gives "    --quality, -q: JPEG quality for output. Must be between 0
// and 100. Default: 95". The row must have a help text; cliHelpText() skips those without one.
QString helpLine(const Option &option)
{
    QString label = option.label ? latin(option.label) : QLatin1String("--") + latin(option.name);
    if (!option.label && option.alias)
        label += QLatin1String(", -") + latin(option.alias);
    QString accepts;
    QString fallback;
    if (option.number) {
        accepts = accepted(*option.number, true);
        fallback = QString::number(CliRun{}.*(option.number->value));
    } else if (option.words) {
        accepts = wordList(*option.words);
        fallback = defaultWord(*option.words);
    } else if (option.title) {
        accepts = latin(option.title);
    }
    // replace() is used rather than arg() because many help texts have no %1 or %2; arg() warns
    // about an argument it cannot place, while replace() leaves such a text alone.
    const QString help =
        latin(option.help).replace(QLatin1String("%1"), accepts).replace(QLatin1String("%2"), fallback);
    QString line = QLatin1String("    ") + label + QLatin1String(": ") + help + QLatin1Char('\n');
    if (option.more)
        line += latin(option.more) + QLatin1Char('\n');
    return line;
}

// ---------------------------------------------------------------- settings

// "a, b, or c"
QString oneOf(QStringList words)
{
    // An empty list gives an empty text and a single word stands alone, so takeLast() below always
    // leaves something to join. Two words give "a, or b".
    if (words.size() < 2)
        return words.join(QString());
    const QString last = words.takeLast();
    return words.join(QLatin1String(", ")) + QLatin1String(", or ") + last;
}

// Ten significant digits without trailing zeros, so a limit of 4.0 is shown as "4" and 0.25 as
// "0.25".
QString shortNumber(double value)
{
    return QString::number(value, 'g', 10);
}

// What the models of `category` take for `key`, when `value` is not among
// it; empty when it is, or when no model of the category declares the key.
// A key several models declare takes what any of them takes.
QString settingRefusal(const QString &category, const QString &key, const QString &value)
{
    // Pointers into the declarations, valid only as long as the list they were taken from.
    QList<const pixwork::ModelDecl *> models;
    for (const pixwork::ModelDecl &m : pixwork::modelDeclarations()) {
        if (m.category == category)
            models.append(&m);
    }
    // "model" is not looked up as a parameter: its accepted values are the names of the category's
    // models, compared with their exact letter case.
    if (key == QLatin1String("model")) {
        QStringList names;
        for (const pixwork::ModelDecl *m : std::as_const(models))
            names.append(m->model);
        if (names.isEmpty() || names.contains(value))
            return {};
        return QStringLiteral("model to be one of: ") + oneOf(names);
    }

    // Kept in a variable because the QLatin1String passed to find() only points at these bytes.
    const QByteArray name = key.toLatin1();
    const pixwork::ParamDecl *first = nullptr;
    // The range starts inside out, so the first declaration found sets both ends and later ones
    // can only widen it: 1 to 4 and 2 to 6 together accept 1 to 6.
    double low = pixwork::ParamDecl::kUnbounded;
    double high = -pixwork::ParamDecl::kUnbounded;
    for (const pixwork::ModelDecl *m : std::as_const(models)) {
        if (const pixwork::ParamDecl *d = m->find(QLatin1String(name))) {
            // The first model that declares the key settles its type and its word list; later ones
            // contribute only to the numeric range.
            first = first ? first : d;
            low = std::min(low, d->lowestGiven());
            high = std::max(high, d->highestGiven());
        }
    }
    // A key nobody declares is not an error here, so readSettings() keeps the setting as given.
    if (!first)
        return {};

    switch (first->value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Double: {
        const bool whole = first->value.typeId() == QMetaType::Int;
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (ok && std::isfinite(v) && (!whole || v == std::trunc(v)) && v >= low && v <= high)
            return {};
        QString expected = key + (whole ? QStringLiteral(" to be a whole number") : QStringLiteral(" to be a number"));
        // Only ends that are really limited are named. A whole-number key "k" limited to 1 and 6
        // yields "k to be a whole number from 1 to 6".
        if (low > -pixwork::ParamDecl::kUnbounded && high < pixwork::ParamDecl::kUnbounded)
            expected += QStringLiteral(" from %1 to %2").arg(shortNumber(low), shortNumber(high));
        else if (low > -pixwork::ParamDecl::kUnbounded)
            expected += QStringLiteral(" of at least %1").arg(shortNumber(low));
        else if (high < pixwork::ParamDecl::kUnbounded)
            expected += QStringLiteral(" of at most %1").arg(shortNumber(high));
        return expected;
    }
    case QMetaType::QString:
        // A text parameter without a word list takes any text; with one, the match is exact,
        // letter case included.
        if (first->words.isEmpty() || first->words.contains(value))
            return {};
        return key + QStringLiteral(" to be one of: ") + oneOf(first->words);
    default:
        return {};
    }
}

// ---------------------------------------------------------------- reading

bool isNamed(const QString &name, const char *candidate)
{
    // Only the candidate is lowered, so `name` must come from optionName() or be lower case
    // already. This is how the "showSettings" row matches "--SHOWSETTINGS". A null alias matches
    // nothing.
    return candidate && name == latin(candidate).toLower();
}

// The name of an option argument: without its one or two dashes, in lower case.
QString optionName(const QString &arg)
{
    // "--Bit-Depth" becomes "bit-depth", and "-o" and "--o" both become "o". A lone "-" gives an
    // empty name, which ends up refused as unknown.
    return (arg.startsWith(QLatin1String("--")) ? arg.mid(2) : arg.mid(1)).toLower();
}

// Enhancement rows are passed over because they exist for the help; their options are recognised
// by enhancementWords instead. The result points into the static table, so two results can be
// compared by address.
const Option *findOption(const QString &name)
{
    for (const Option &option : options) {
        if (option.takes != Takes::Enhancement && (isNamed(name, option.name) || isNamed(name, option.alias)))
            return &option;
    }
    return nullptr;
}

// The arguments of one command line, read from the front.
class Reader
{
public:
    // Both arguments are held by reference and must outlive the reader.
    Reader(const QStringList &args, CliParse &parse) : m_args(args), m_parse(parse) {}

    // On false, everything read before the refused option stays in the parse, and gatherInputs()
    // still acts on those steps.
    [[nodiscard]] bool read()
    {
        while (m_next < m_args.size()) {
            const QString arg = m_args.at(m_next++);
            if (!arg.startsWith(QLatin1Char('-'))) {
                // Recorded twice: `inputs` is the plain list of paths, while the step keeps the
                // path's place among output folders and warnings.
                m_parse.run.inputs.append(arg);
                m_parse.steps.append({CliStep::Kind::Input, arg});
                continue;
            }
            if (!readOption(arg))
                return false;
        }
        return true;
    }

private:
    // Returns false so that a caller can store the text and fail in one return statement.
    [[nodiscard]] bool refuse(const QString &text)
    {
        m_parse.error = text;
        return false;
    }

    // The next argument is taken whatever it looks like, even with a leading dash. "-q -5"
    // therefore reaches the range check and is refused as out of range, not as a missing value.
    [[nodiscard]] bool takeValue(const QString &arg, QString *value)
    {
        if (m_next >= m_args.size())
            return refuse(QStringLiteral("Missing value for option: ") + arg + QLatin1Char('\n'));
        *value = m_args.at(m_next++);
        return true;
    }

    // Tries exact names first, then words that act as switches, and the loose search inside the
    // name last. The loose search has to stay last, or it could claim an option whose full name
    // merely contains one of its words.
    [[nodiscard]] bool readOption(const QString &arg)
    {
        const QString name = optionName(arg);
        if (const Option *option = findOption(name))
            return apply(*option, arg);
        for (const Option &option : options) {
            if (!option.wordsAreSwitches)
                continue;
            for (const Word &word : option.words->words) {
                if (isNamed(name, word.word)) {
                    // "--png" has the same effect as "--format png", but takes no further
                    // argument.
                    option.words->set(m_parse.run, word.value);
                    return true;
                }
            }
        }
        for (const EnhancementWord &word : enhancementWords) {
            if (name.contains(latin(word.word)))
                return readSettings(arg, latin(word.category));
        }
        return refuse(QStringLiteral("Unknown argument: ") + arg + QLatin1Char('\n'));
    }

    [[nodiscard]] bool apply(const Option &option, const QString &arg)
    {
        QString value;
        switch (option.takes) {
        case Takes::Nothing:
            // A switch without a flag is still a known option; returning false for it would refuse
            // the command line.
            if (option.flag)
                m_parse.run.*(option.flag) = true;
            return true;
        case Takes::Folder:
            if (!takeValue(arg, &value))
                return false;
            // A later folder replaces this one in the run, but each keeps its own step, so
            // gatherInputs() finds or makes every one of them.
            m_parse.run.outputFolder = value;
            m_parse.steps.append({CliStep::Kind::OutputFolder, value});
            return true;
        case Takes::Number:
            // If the value is missing, takeValue() has already stored the refusal, and the short
            // circuit keeps readNumber() from overwriting it.
            return takeValue(arg, &value) && readNumber(*option.number, value);
        case Takes::Word:
            return takeValue(arg, &value) && readWord(*option.words, value.toLower());
        // Not reached from readOption(), since findOption() never returns an enhancement row.
        case Takes::Enhancement:
            break;
        }
        return false;
    }

    [[nodiscard]] bool readNumber(const NumberRule &rule, const QString &value)
    {
        bool ok = false;
        // Text that is empty, has a fraction or overflows an int clears `ok`, so "9.5" gets the
        // refusal that quotes the value instead of the range one.
        const int number = value.toInt(&ok, 10);
        const QString expected = QStringLiteral("Expected ") + accepted(rule, false);
        if (!ok) {
            return refuse(latin(rule.refusal) + QLatin1String(": ") + value + QLatin1Char('\n') + expected
                          + latin(rule.expectedEnd) + QLatin1Char('\n'));
        }
        const bool inRange = rule.endsOnly ? number == rule.low || number == rule.high
                                           : number >= rule.low && number <= rule.high;
        if (!inRange) {
            return refuse(latin(rule.refusal) + QLatin1Char('\n') + expected
                          + QStringLiteral(", but got %1\n").arg(number));
        }
        // Stored only after both checks, so a refused number leaves the former value in place.
        m_parse.run.*(rule.value) = number;
        return true;
    }

    [[nodiscard]] bool readWord(const WordRule &rule, const QString &value)
    {
        for (const Word &word : rule.words) {
            if (value == latin(word.word)) {
                rule.set(m_parse.run, word.value);
                return true;
            }
        }
        // The two-argument arg() fills both places in one pass, so a "%2" typed by the user is not
        // itself replaced.
        return refuse(latin(rule.refusal).arg(value, wordList(rule)));
    }

    // Takes the key=value settings that follow (an argument with exactly one
    // "=" is a setting, even when a file of that name exists), then switches
    // the enhancement on. A value the category's models do not take refuses
    // the option.
    [[nodiscard]] bool readSettings(const QString &arg, const QString &category)
    {
        // Added before the settings are read, so the log line for the enhancement comes ahead of
        // any warnings about its settings.
        m_parse.steps.append({CliStep::Kind::Enhancement, category});
        // "a=b" is taken; "a=b=c" has two signs and ends the settings, after which read() treats
        // it as an ordinary argument, here an input path.
        while (m_next < m_args.size() && m_args.at(m_next).count(QLatin1Char('=')) == 1) {
            const QString setting = m_args.at(m_next++);
            const QStringList parts = setting.split(QLatin1Char('='), Qt::SkipEmptyParts);
            // Empty parts were dropped, so "k=", "=2" and "=" all have fewer than two. They are
            // skipped with a warning, and reading goes on with the next setting.
            if (parts.size() < 2) {
                m_parse.steps.append(
                    {CliStep::Kind::Warning, QStringLiteral("Ignoring setting without value: ") + setting});
                continue;
            }
            const QString expected = settingRefusal(category, parts.at(0), parts.at(1));
            if (!expected.isEmpty()) {
                return refuse(QStringLiteral("[CLI] Invalid setting given for %1: %2\nExpected %3\n")
                                  .arg(arg, setting, expected));
            }
            // The whole "key=value" text is stored, not its parts. insert() on a multimap adds an
            // entry, so a repeated key keeps all its settings.
            m_parse.run.categoryParams.insert(category, setting);
        }
        // Inserted last, hence first in values(): after "--upscale k=2" the category lists
        // "enabled=true", then "k=2". An explicit enabled=false stays in the list behind it.
        m_parse.run.categoryParams.insert(category, QStringLiteral("enabled=true"));
        return true;
    }

    const QStringList &m_args;
    CliParse &m_parse;
    // Index of the first unread argument. takeValue() and readSettings() move it too, which is how
    // read() skips what an option has consumed.
    qsizetype m_next = 0;
};

} // namespace

// The program name must not be among the arguments: having no dash, it would be read as an input
// path.
CliParse parseCommandLine(const QStringList &args)
{
    CliParse parse;
    Reader reader(args, parse);
    if (!reader.read())
        parse.exitCode = -3;
    return parse;
}

CliInputs gatherInputs(const CliParse &parse, const std::function<void(const QString &)> &writeError)
{
    CliInputs inputs;
    QStringList paths;
    // The steps run before the refusal is looked at, so folders named ahead of a refused option
    // are still made and its earlier warnings still appear.
    for (const CliStep &step : parse.steps) {
        switch (step.kind) {
        case CliStep::Kind::Input:
            // A link that leads nowhere is named like a file: the reader reports it.
            if (!FileNames::Info(step.text).exists() && !FileNames::isLink(step.text)) {
                writeError(QStringLiteral("[CLI] Invalid file or directory path:") + FileNames::readable(step.text)
                           + QLatin1Char('\n'));
                // No files have been collected yet, so the caller gets empty lists with exit code
                // 0. A refusal from the reading is not written in this case.
                return inputs;
            }
            paths.append(step.text);
            break;
        case CliStep::Kind::OutputFolder:
            if (!FileNames::Info(step.text).isDir() && !FileNames::mkpath(step.text)) {
                writeError(QStringLiteral("Invalid output path: ") + FileNames::readable(step.text) + QLatin1Char('\n'));
                inputs.exitCode = -3;
                return inputs;
            }
            break;
        case CliStep::Kind::Warning:
            writeError(step.text + QLatin1Char('\n'));
            break;
        case CliStep::Kind::Enhancement:
            qDebug() << "Setting params for category" << step.text;
            break;
        }
    }
    // `parse.error` already ends as it should be printed, so unlike the step texts it gets no line
    // break here.
    if (parse.exitCode != 0) {
        writeError(parse.error);
        inputs.exitCode = parse.exitCode;
        return inputs;
    }

    // A set, so that a file named directly and found again in a folder under the same spelling is
    // kept once.
    QSet<QString> files;
    for (const QString &path : std::as_const(paths)) {
        if (FileNames::Info(path).isDir()) {
            // Cleaning makes "photos/" and "photos" one entry. The listing below still uses the
            // path as it was given.
            inputs.folders.insert(QDir::cleanPath(path));
            for (const QString &file :
                 FileNames::listFiles(path, TImageUtils::supportedFileFormats(), parse.run.recursive)) {
                qInfo() << "[CLI] Adding file to parse:" << file;
                files.insert(file);
            }
        } else {
            // Whatever else is named (a file, a pipe, a link that leads
            // nowhere) is the reader's to take or to refuse with its name.
            files.insert(path);
        }
    }
    // Sorted, so that a run processes its images in a predictable order.
    inputs.files = files.values();
    // The order of a QSet is arbitrary, so the sort is what makes it stable. It compares
    // characters, not numbers: "img10.png" comes before "img2.png".
    inputs.files.sort();
    return inputs;
}

// Has to be asked before parsing, because help is not in the option table and the Reader would
// refuse it as unknown. Only these two spellings count; "-help" does not.
bool cliWantsHelp(const QStringList &args)
{
    for (const QString &arg : args) {
        if (arg.compare(QLatin1String("--help"), Qt::CaseInsensitive) == 0
            || arg.compare(QLatin1String("-h"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool cliWantsVerbose(const QStringList &args)
{
    // The "verbose" row must exist: if this were null, the comparison below would hold for each
    // unknown option, whose lookup is null as well.
    const Option *verbose = findOption(QStringLiteral("verbose"));
    for (const QString &arg : args) {
        // Comparing rows rather than names covers the alias and both dash forms at once. The dash
        // test keeps an input file called "v" from counting.
        if (arg.startsWith(QLatin1Char('-')) && findOption(optionName(arg)) == verbose)
            return true;
    }
    return false;
}

QString cliHelpText()
{
    QString text;
    for (int section = General; section <= Settings; ++section) {
        text += latin(sections[section].title) + QLatin1Char('\n');
        if (sections[section].notes)
            text += latin(sections[section].notes) + QLatin1Char('\n');
        for (const Option &option : options) {
            // Rows are picked by section, so the two "showSettings" rows each print under their
            // own heading although only the first is used for reading. "log" has no help and stays
            // hidden.
            if (option.section == section && option.help)
                text += helpLine(option);
        }
    }
    return text + QLatin1Char('\n') + latin(returnValues);
}

QStringList cliSettingCategories()
{
    QStringList categories;
    // One entry for each word, without removing duplicates; a second word for an existing category
    // would list that category twice.
    for (const EnhancementWord &word : enhancementWords)
        categories.append(latin(word.category));
    return categories;
}
