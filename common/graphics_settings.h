#pragma once
// The graphics settings file "settings.dat": seven key "=" value lines that the settings
// program writes and the shell reads once at start-up.
#include <QString>
#include <QStringList>
#include <optional>

class TCVSaver;

inline constexpr const char* GraphicsSettingsFileName = "settings.dat";

// The keys, "1" to "7".
namespace GraphicsKey {
inline constexpr const char* FullScreen = "1";
inline constexpr const char* FaceCulling = "2";
inline constexpr const char* Transparent = "3";
inline constexpr const char* ScreenMode = "4";
inline constexpr const char* Depth = "5";
inline constexpr const char* Width = "6";
inline constexpr const char* Height = "7";
} // namespace GraphicsKey

// The sixteen screen mode names "640x480x8" ... "1280x1024x32", followed by "Custom".
const QStringList& ScreenModeNames();
inline constexpr const char* CustomModeName = "Custom";
// The colour depths offered for a custom mode: "8", "16", "24", "32".
const QStringList& ColorDepthNames();

// The parts of a mode name width "x" height "x" depth, each converted as a decimal integer;
// a missing or non-numeric part raises ConvertError "'<text>' is not a valid integer value".
int ModeWidth(const QString& mode);
int ModeHeight(const QString& mode);
int ModeDepth(const QString& mode);

// What the shell applies from the file.
struct GraphicsSettings {
    bool fullScreen = false;
    bool faceCulling = true;
    bool transparent = false;
    // Only read in full-screen mode.
    int width = 0;
    int height = 0;
    int depth = 0;
};

// Reads the settings in the shell's order: keys 1 to 3 as booleans, then in full-screen mode the
// screen mode (key 4, or keys 6, 7 and 5 for exactly "Custom"). Conversions are strict; the
// first one that fails raises FileFormatError naming the file (fileName) and line (see
// GraphicsValue).
GraphicsSettings ReadGraphicsSettingsValues(const TCVSaver& store, const QString& fileName);

// The key's value as a truth value. When it does not convert, FileFormatError
// "<file>, line <n>: <what> (key <k>)" is raised, or "<file>: the key <k> is missing (<what>)"
// when no line has the key.
bool GraphicsBool(const TCVSaver& store, const char* key, const QString& fileName);

// The defaults the shell uses when the file is missing or damaged, as the settings program's
// Default button: full-screen off, face culling on, no transparency.
inline GraphicsSettings DefaultGraphicsSettings()
{
    return {};
}
