/*
 * Reads graphics settings from a TCVSaver into a GraphicsSettings value and supplies the names of
 * modes and depths. A mode name has the form width x height x depth, and ModeWidth, ModeHeight and
 * ModeDepth each cut out one part and convert it. Every read passes through convertValue, which
 * turns a conversion failure into an error that names the file and key.
 */
#include "common/graphics_settings.h"

#include "common/conversions.h"
#include "common/cvsaver.h"
#include "common/errors.h"

const QStringList& ScreenModeNames()
{
    // Built on the first call: 4 sizes times 4 depths, then the custom entry last, 17 in all;
    // "1024x768x16" has index 9.
    static const QStringList names = [] {
        QStringList result;
        for (const char* size : { "640x480", "800x600", "1024x768", "1280x1024" })
            for (const char* depth : { "8", "16", "24", "32" })
                result << QStringLiteral("%1x%2").arg(QLatin1String(size), QLatin1String(depth));
        result << QLatin1String(CustomModeName);
        return result;
    }();
    return names;
}

const QStringList& ColorDepthNames()
{
    static const QStringList names { QStringLiteral("8"), QStringLiteral("16"), QStringLiteral("24"),
                                     QStringLiteral("32") };
    return names;
}

namespace {

// Everything after the first "x"; the empty text when there is none.
QString afterFirstX(const QString& text)
{
    const qsizetype x = text.indexOf(u'x');
    return x < 0 ? QString() : text.mid(x + 1);
}

// Everything before the first "x"; the whole text when there is none.
QString beforeFirstX(const QString& text)
{
    const qsizetype x = text.indexOf(u'x');
    return x < 0 ? text : text.left(x);
}

} // namespace

int ModeWidth(const QString& mode)
{
    // A name without "x" has no width part.
    return StrToInt(mode.contains(u'x') ? beforeFirstX(mode) : QString());
}

int ModeHeight(const QString& mode)
{
    // For "1024x768x16" the rest is "768x16". The second "x" is required: "1024x768" passes empty
    // text to StrToInt, which raises ConvertError.
    const QString rest = afterFirstX(mode);
    return StrToInt(rest.contains(u'x') ? beforeFirstX(rest) : QString());
}

int ModeDepth(const QString& mode)
{
    // Takes all that follows the second "x", so a fourth part, as in "1x2x3x4", leaves "3x4" and
    // fails to convert.
    return StrToInt(afterFirstX(afterFirstX(mode)));
}

namespace {

// The key's value converted by `convert`, or FileFormatError naming the file and the key's line.
template<typename Convert>
auto convertValue(const TCVSaver& store, const char* key, const QString& fileName, Convert convert)
{
    try {
        return convert(store.ReadValue(QLatin1String(key)));
    } catch (const ConvertError& error) {
        // A missing key reads as empty text, which the converters used here reject, so it arrives
        // here as well; the index -1 tells it from a bad value.
        const int line = store.LineOfKey(QLatin1String(key));
        if (line < 0)
            throw FileFormatError(
                QStringLiteral("%1: the key %2 is missing (%3)").arg(fileName, QLatin1String(key), error.message()));
        throw FileFormatError(QStringLiteral("%1, line %2: %3 (key %4)")
                                  .arg(fileName)
                                  .arg(line + 1)
                                  .arg(error.message(), QLatin1String(key)));
    }
}

} // namespace

bool GraphicsBool(const TCVSaver& store, const char* key, const QString& fileName)
{
    return convertValue(store, key, fileName, [](const QString& text) { return StrToBool(text); });
}

GraphicsSettings ReadGraphicsSettingsValues(const TCVSaver& store, const QString& fileName)
{
    // Takes a plain function pointer, which the Mode functions match directly and `whole` converts
    // to because it captures nothing.
    const auto integer = [&](const char* key, int (*convert)(const QString&)) {
        return convertValue(store, key, fileName, convert);
    };
    const auto whole = [](const QString& text) { return StrToInt(text); };
    GraphicsSettings settings;
    settings.fullScreen = GraphicsBool(store, GraphicsKey::FullScreen, fileName);
    settings.faceCulling = GraphicsBool(store, GraphicsKey::FaceCulling, fileName);
    settings.transparent = GraphicsBool(store, GraphicsKey::Transparent, fileName);
    // Without full screen the size and depth keys are not read, so missing or malformed ones raise
    // nothing.
    if (settings.fullScreen) {
        if (store.ReadValue(GraphicsKey::ScreenMode) != QLatin1String(CustomModeName)) {
            // The same value is read three times, one part each: "800x600x32" gives 800, 600 and
            // 32.
            settings.width = integer(GraphicsKey::ScreenMode, ModeWidth);
            settings.height = integer(GraphicsKey::ScreenMode, ModeHeight);
            settings.depth = integer(GraphicsKey::ScreenMode, ModeDepth);
        } else {
            settings.width = integer(GraphicsKey::Width, whole);
            settings.height = integer(GraphicsKey::Height, whole);
            settings.depth = integer(GraphicsKey::Depth, whole);
        }
    }
    return settings;
}
