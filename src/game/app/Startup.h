#pragma once
/// Start-up and shutdown, in one place and in order: core services, the
/// settings the engine runs on, the render manager, the window and its GL
/// context, then the main loop. Main thread only.

/// Frames per second when the settings name none or an unusable one.
constexpr int kDefaultFrameRate = 60;

/// The frame rate to run at for a "maxFrameRate" setting: the setting when it
/// is at least 1, else the default (logged on "startup").
int checkedFrameRate(int setting);

/// Where Debian's fonts-dejavu-core puts its fonts; the game finds them under
/// "/assets/fonts".
constexpr const char* kSystemFontFolder = "/usr/share/fonts/truetype/dejavu/";

/// Mounts the system font folder on "/assets/fonts" (read through the file
/// system like any asset; fonts are not part of the data tree).
void mountFonts();

/// Brings up the log sink, the file system's mount table and the settings,
/// after sweeping the temporary files a killed write left in the save folder
/// and in the data tree; later calls return at once.
void initCoreServices();

/// The game's data: the development data build and a first read of every
/// template it refreshed. `initEngine` runs it.
void initGameData();

/// The second half of start-up, after the render manager exists: clock,
/// input, window and GL state. `show` shows the window. False when no window
/// could be made.
bool initEngine(bool show);

/// The whole life of the program: start-up, the main loop until the window is
/// closed, and the exit status (0 after a normal close).
int gameMain();
