#pragma once

#include <QStringList>

// Connection kinds: the index is the tab index and the kind of a link group
// ("1c" 1C rental, "server" server rental, "prof" profiles).
extern const QStringList connTypeKeys;

// The two 1C tariffs: 0 = "СТАНДАРТ" (RemoteApp), 1 = "КОМФОРТ" (desktop).
extern const QStringList tarifNames;

// The caption of a stored tariff: 0 is tarifNames[0]; every other value
// connects with the desktop template, as tariff 1 does, and so is named
// tarifNames[1]. A damaged or imported record never indexes past the list.
QString tarifName(int tariff);

// The positions of a profile's fields (ConnInfo); Count is how many a
// complete profile holds.
namespace ProfileField {
enum : int { Name = 0, Kind = 1, Tariff = 2, Address = 3, Login = 4, Password = 5, Count = 6 };
} // namespace ProfileField

// Layout integers fixed for the whole program.
namespace UiMetrics {
constexpr int cornerSize = 12;
constexpr int rightStripWidth = 29;
constexpr int tabsWidth = 24;
constexpr int tabFontPixelSize = 11;
constexpr int listRowHeight = 24;
// cornerSize + rightStripWidth, set during static initialisation.
extern const int bigCornerSize;
} // namespace UiMetrics
