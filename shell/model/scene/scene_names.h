#pragma once
// The tags and the fixed names of the scene objects the shell makes and finds again by them.
// Title records ("stcEng.dll"), the desktop file and the effects' settings keep these values, and
// the command line and object editors show them: they are written here once and never change.
#include <QLatin1String>

// Tags: what kind of object a scene object is (TGLBaseSceneObject::Tag).
inline constexpr int TagIcon = 86;            // a desktop icon, This Computer among them
inline constexpr int TagTaskCube = 865;       // a task cube: one running program's window
inline constexpr int TagOtherProcesses = 379; // the spinning cube of the other processes
inline constexpr int TagFirePit = 852;        // the fire pit's ring on the floor's centre

// The hint (the icon's target) that marks the This Computer cube, in the desktop file too.
inline constexpr const char* ThisComputerHint = "398";

// The names of the objects the scene always has, and of the other processes' cube.
namespace SceneName {
inline constexpr QLatin1String StartPanel("SPanel");     // the start panel along the floor's near edge
inline constexpr QLatin1String StartButton("SButton");   // the "Start" button, the panel's child at its left end
inline constexpr QLatin1String Floor("app_floor");       // the floor the icons stand on
inline constexpr QLatin1String ThisComputer("ThisComp"); // the This Computer cube, an icon of its own kind
inline constexpr QLatin1String OtherProcesses("OtherProcesses"); // the cube beside the floor for the other processes
inline constexpr QLatin1String CameraTarget("CameraTarget");     // the invisible point the desktop camera looks at
inline constexpr QLatin1String Camera("ScnCamera");              // the desktop camera
inline constexpr QLatin1String Light("ScnLight");                // the scene's light
} // namespace SceneName
