#pragma once
/// Start-up and shutdown, in one place and in order: core services, the
/// settings the engine runs on, the render manager, the window and its GL
/// context, then the main loop. Main thread only.

#include <functional>
#include <string>

/// Frames per second when the settings name none or an unusable one.
constexpr int kDefaultFrameRate = 60;

/// The frame rate to run at for a "maxFrameRate" setting: the setting when it
/// is at least 1, else the default (logged on "startup").
int checkedFrameRate(int setting);

/// Where Debian's fonts-dejavu-core puts its fonts; the game finds them under
/// "/assets/fonts".
constexpr const char* kSystemFontFolder = "/usr/share/fonts/truetype/dejavu/";

/// Mounts the system font folder on "/assets/fonts" (read through the file
/// system like any asset, through links out of the folder too; fonts are not
/// part of the data tree). `folder`: another folder, for tests.
void mountFonts(const std::string& folder = kSystemFontFolder);

/// Why this process cannot make files in an operating-system folder (an
/// errno value), or 0 when it can.
using FolderWriteCheck = std::function<int(const std::string& osFolder)>;

/// Places each folder that the game generates inside its data tree (the
/// templates made from the SWF art, their tessellation cache, the sprite packs
/// and the sprites compiled from "data/assetsSrc") where it can be written:
/// in the data tree when `check` lets it and no link on its way there leads
/// out of the data root or nowhere (the data tree is read through such a
/// link, never written through it), else at the same relative path under the
/// save folder, with one line on "startup" saying where and why. A read-only
/// installation, or one whose "assets" lies on another disk, starts all the
/// same. Runs after the mount table
/// is built and before anything reads or writes those folders.
void placeGeneratedFolders(const FolderWriteCheck& check);

/// Takes the save folder (`fs::saveDir`, made when missing, and set aside and
/// made afresh where it is no folder: `fs::prepareSaveFolder`) for this process
/// for the rest of its life, through an advisory lock on its file
/// "instance.lock", which the system drops when the process ends. False when
/// another copy of the game holds it: that is said in a message box (on
/// standard error without a display) and the caller ends without writing
/// anything, since two copies would each write their own older progress over
/// the other's. A folder where the lock cannot be made (read-only) is logged
/// on "startup" and gives true: nothing can be saved there anyway.
bool lockSaveFolder();

/// Brings up the log sink, the file system's mount table and the settings,
/// after sweeping the temporary files a killed write left in the save folder
/// and in the data tree, and places the generated folders; later calls return
/// at once.
void initCoreServices();

/// The game's data: the development data build and a first read of every
/// template it refreshed. `initEngine` runs it.
void initGameData();

/// The second half of start-up, after the render manager exists: clock,
/// input, window and GL state. `show` shows the window. False when no window
/// could be made.
bool initEngine(bool show);

/// The whole life of the program: start-up, the main loop until the window is
/// closed, and the exit status (0 after a normal close). With the environment
/// variable "TARNWING_FIRST_PICTURE_ONLY" set (not empty) the main loop ends
/// after the first presented frame, for timing start-up.
int gameMain();
