/*
 * Turns the run's option values into DriverSettings, logging what each step took. readProdOptions
 * runs before the log exists and only scans `prodoption` for the merge switch and the log name.
 * readDriverSettings then fills the remaining fields in a fixed order. The order matters: the
 * default diff command is built from the suppression file's directory, and the database file is
 * copied from the suppression file last, so the suppression file must be settled first.
 */
#include "driver/run/DriverSettings.h"
#include "driver/text/ForwardSlashes.h"

#include "config/options/C_Options.h"
#include "config/product/EncodingConversions.h"
#include "config/files/FileUtils.h"
#include "config/product/LocaleText.h"
#include "driver/log/DriverLog.h"
#include "platform/FileSystem.h"

#include <QByteArray>

namespace {

// A value of `prodoption` as a Qt string through the local 8-bit encoding.
QString localQString(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<int>(text.size()));
}

// The absolute form of an internal-encoding path: lexical (no symbolic link
// resolved, nothing needs to exist); the path itself when the working
// directory cannot be read.
std::string absolutePath(const std::string& path)
{
    std::string absolute;
    // lexicalFullPath works on product-encoded text, so the path is converted there and the result
    // converted back; on failure the caller still gets a usable, if relative, path.
    if (!lexicalFullPath(toProductEncoding(path), absolute))
        return path;
    return fromProductEncoding(absolute);
}

// The text of a log name without one pair of enclosing quotes.
QString withoutEnclosingQuotes(const QString& name)
{
    // The length check keeps a lone quote character as it is. For example, 'x.log' gives x.log,
    // while "x.log' keeps both quotes because they differ.
    if (name.size() >= 2) {
        const QChar first = name.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && name.back() == first)
            return name.mid(1, name.size() - 2);
    }
    return name;
}

void readSuppressionFile(const C_Options& options, DriverLog& log, DriverSettings& settings)
{
    // Cleared first so the default below applies whenever the option is absent.
    settings.suppressionFile.clear();
    const C_OptionFilename& option = options.suppressionfile();
    if (option.given()) {
        log.logPair("sup file passed in : ", toProductEncoding(option.value()));
        const std::string expanded = fromProductEncoding(toProductEncoding(option.value()));
        log.logPair("expanded sup file : ", toProductEncoding(expanded));
        settings.suppressionFile = toQString(expanded);
    }
    // Also reached when the option was given with empty text, so an empty value falls back to
    // baseline.sup as well.
    if (settings.suppressionFile.isEmpty()) {
        settings.suppressionFile = QStringLiteral("baseline.sup");
        log.log("no sup file provided - defaulting to baseline.sup");
    }
    log.logPairQString("using sup file : ", settings.suppressionFile);
}

void readSourcePath(const C_Options& options, DriverLog& log, DriverSettings& settings)
{
    const C_OptionFilename& option = options.sourcepath();
    if (option.given()) {
        log.logPair("rootpath file passed in : ", toProductEncoding(option.value()));
        const std::string expanded = fromProductEncoding(toProductEncoding(option.value()));
        log.logPair("expanded rootpath file : ", toProductEncoding(expanded));
        QString rootPath = toQString(expanded);
        // Separators become '/' before the absolute form is taken. That form is lexical, so a root
        // that does not exist still gets a path, and its absence is only warned about below.
        useForwardSlashes(rootPath);
        settings.rootPath = toQString(absolutePath(fromQString(rootPath)));
        log.logPairQString("corrected rootpath file : ", settings.rootPath);
    }
    // rootPath is not cleared, so a value already in the settings survives when the option is
    // absent.
    if (!settings.rootPath.isEmpty()) {
        log.logPairQString("ROOTPATH: ", settings.rootPath);
        if (!fileExists(fromQString(settings.rootPath)))
            log.logPairQString("Warning: ROOTPATH does not exist!, ", settings.rootPath);
    } else {
        log.log("Warning: rootpath is not set");
    }
}

void readDiffCommand(const C_Options& options, DriverLog& log, DriverSettings& settings)
{
    const C_OptionString& option = options.suppressiondifftool();
    if (option.given()) {
        settings.diffCommand = toQString(fromProductEncoding(option.value()));
    } else {
        log.log("implicit diff option used");
        // The directory that holds the suppression file, absolute, with one
        // trailing separator.
        std::string directory = dirName(absolutePath(fromQString(settings.suppressionFile)));
        // Gives exactly one trailing '/': "/work/base" becomes "/work/base/", and an empty result
        // becomes "/".
        if (directory.empty() || directory.back() != '/')
            directory += '/';
        // The directory is quoted so that a path with spaces stays one argument.
        settings.diffCommand =
            QStringLiteral("diffwrapper %BF %BR ") + QLatin1Char('"') + toQString(directory) + QLatin1Char('"');
    }
    log.logPairQString("diff command : ", settings.diffCommand);
}

void readIdentifierOption(const C_Options& options, DriverLog& log, DriverSettings& settings)
{
    const C_OptionString& option = options.ident();
    if (option.given()) {
        log.log("Ident option specified");
        settings.identCommand = toQString(fromProductEncoding(option.value()));
        // A value starting with "::" is a tag: "::rev" gives the tag "rev". identCommand keeps the
        // whole text, so the check below still counts it as given.
        if (settings.identCommand.startsWith(QLatin1String("::"))) {
            settings.identTag = settings.identCommand.mid(2);
            log.logPairQString("Ident tag :", settings.identTag);
        } else {
            log.logPairQString("Ident cmd :", settings.identCommand);
        }
    }
    if (settings.identCommand.isEmpty())
        log.logPair("Warning :", "Ident not specified - defaulting to hash of file");
}

} // namespace

void readProdOptions(const C_Options& options, DriverSettings& settings)
{
    for (const std::string& value : options.prodoption()) {
        const QString text = localQString(value);
        // 20 is the length of "baseline::GenFromHoc", so this is a prefix test and any longer
        // value with that prefix also selects merge mode.
        if (text.left(20) == QLatin1String("baseline::GenFromHoc"))
            settings.hocMode = true;
        // Also a prefix test on the 13 characters of "baseline::log": "baseline::log=run.txt"
        // gives the name "run.txt".
        if (text.left(13) == QLatin1String("baseline::log")) {
            // The 14th character (normally '=') is skipped unread.
            QString name = text.mid(14);
            if (!name.isEmpty()) {
                name = withoutEnclosingQuotes(name);
                useForwardSlashes(name);
            }
            // A later matching value replaces an earlier one, and an empty name is stored too.
            settings.logName = name;
        }
    }
}

void readDriverSettings(const C_Options& options, DriverLog& log, DriverSettings& settings)
{
    readSuppressionFile(options, log, settings);
    readSourcePath(options, log, settings);
    readDiffCommand(options, log, settings);

    settings.updateErr = options.updateerr().value();
    log.log(settings.updateErr ? "Will be updating err files with suppressions"
                               : "Will not be updating err files with suppressions");

    readIdentifierOption(options, log, settings);

    // The database file is the suppression file itself with '/' separators, so it is never empty,
    // since the suppression file always has at least its default.
    settings.databaseFile = settings.suppressionFile;
    useForwardSlashes(settings.databaseFile);
    log.logPairQString("DBFILE : ", settings.databaseFile);
}
