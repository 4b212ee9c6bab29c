/*
 * Turns the text values of the graphics settings into typed ones and supplies the lists of mode
 * and depth names. A mode name is cut at its first two "x" characters and each piece goes through
 * StrToInt, so a malformed piece ends in an exception. The reader takes three switches first,
 * which decide whether a screen size is read at all; the store itself is never changed.
 */
#include "common/graphics_settings.h"

#include "common/conversions.h"
#include "common/cvsaver.h"

const QStringList& ScreenModeNames()
{
    // Built once on the first call, so the returned reference stays valid. Depth varies fastest:
    // index 0 is "640x480x8", index 4 "800x600x8" and index 16 "Custom".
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
    // "800x600x16" leaves "600x16", hence 600. With no second "x", as in "800x600", the empty text
    // is converted and raises.
    const QString rest = afterFirstX(mode);
    return StrToInt(rest.contains(u'x') ? beforeFirstX(rest) : QString());
}

int ModeDepth(const QString& mode) { return StrToInt(afterFirstX(afterFirstX(mode))); }

GraphicsSettings ReadGraphicsSettingsValues(const TCVSaver& store)
{
    GraphicsSettings settings;
    settings.fullScreen = StrToBool(store.ReadValue(GraphicsKey::FullScreen));
    settings.faceCulling = StrToBool(store.ReadValue(GraphicsKey::FaceCulling));
    settings.transparent = StrToBool(store.ReadValue(GraphicsKey::Transparent));
    // In windowed mode the size stays 0 and bad text under keys 4 to 7 cannot raise.
    if (settings.fullScreen) {
        // The comparison is exact: "custom" is taken for a mode name and fails for want of an "x".
        if (store.ReadValue(GraphicsKey::ScreenMode) != QLatin1String(CustomModeName)) {
            settings.width = ModeWidth(store.ReadValue(GraphicsKey::ScreenMode));
            settings.height = ModeHeight(store.ReadValue(GraphicsKey::ScreenMode));
            settings.depth = ModeDepth(store.ReadValue(GraphicsKey::ScreenMode));
        } else {
            settings.width = StrToInt(store.ReadValue(GraphicsKey::Width));
            settings.height = StrToInt(store.ReadValue(GraphicsKey::Height));
            settings.depth = StrToInt(store.ReadValue(GraphicsKey::Depth));
        }
    }
    return settings;
}
