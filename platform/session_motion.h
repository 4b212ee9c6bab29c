#pragma once
// Whether the desktop session asks programs to keep motion down: the XSETTINGS value
// "Net/EnableAnimations" (0 asks for it) of the session's settings manager, or, where no manager
// answers, GTK's "gtk-enable-animations" in the user's gtk-3.0 settings.ini. The parsers take the
// bytes, so they are tested on any input; only x11_xsettings.cpp reads from the X server.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <map>
#include <optional>

namespace platform {

// One XSETTINGS value: an integer, a string or a colour (red, blue, green, alpha, as sent).
struct XSetting {
    enum Type { Integer = 0, String = 1, Colour = 2 };
    Type type = Integer;
    qint32 integer = 0;
    QByteArray string;
    std::array<quint16, 4> colour {};
};

struct XSettingsParse {
    std::map<QByteArray, XSetting> settings;
    QString error; // empty when the whole property was read
};

// Reads the bytes of an _XSETTINGS_SETTINGS property (either byte order). A damaged or cut-off
// property yields the settings read before the fault and an error naming the setting and what is
// wrong; an unknown value type stops there too, as its length is unknown.
XSettingsParse ParseXSettings(QByteArrayView bytes);

// "gtk-enable-animations" of the [Settings] group of a GTK settings.ini text: true/1/yes or
// false/0/no (as GLib reads booleans); missing when the key is absent or its value is neither.
std::optional<bool> GtkEnableAnimations(QByteArrayView iniText);

// The _XSETTINGS_SETTINGS property of the owner of _XSETTINGS_S<screen> on the application's X
// display; missing without an X connection, without an owner, or when the owner has no property.
std::optional<QByteArray> ReadXSettingsProperty();

// Whether the session asks for reduced motion: Net/EnableAnimations = 0 from the settings manager
// when it has that setting; otherwise gtk-enable-animations=false in gtkIniFile (by default
// $XDG_CONFIG_HOME/gtk-3.0/settings.ini); false when neither says so.
bool SessionAsksReducedMotion();
bool SessionAsksReducedMotion(const std::optional<QByteArray>& xsettings, const QString& gtkIniFile);
// $XDG_CONFIG_HOME (or ~/.config) + "/gtk-3.0/settings.ini".
QString GtkSettingsFile();

} // namespace platform
