#pragma once
/// The progress file as the game reads and writes it. All the game takes
/// from a file in the progress folder is a `ProgressRecord`, the seven values
/// `CoPlayerData` saves, read by their properties' own readers; the template
/// the player data is made from is then written from that record by the one
/// writer of the progress (`writeProgress`), so nothing else in the file ever
/// reaches the template tree. A file holding an element or attribute the
/// writer does not write, or more bytes than the fullest progress of the
/// campaign can take (`progressFileBound`, checked before the file is
/// parsed), is no progress of the game's: the reader says why, naming the
/// file's first such line. Comments, a declaration and text between the
/// elements are passed over, as the readers of values pass them over.
/// Main thread only.

#include "flow/campaign/CoPlayerData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CoTempl;
class TiXmlDocument;

/// The saved values of the progress, as plain data.
struct ProgressRecord {
    std::vector<std::string> startedLevels;  ///< keys of the levels started, first start order
    std::vector<std::string> beatLevels;     ///< keys of the levels won, first win order
    LevelNumberMap usedMaterial;             ///< per level key, the recorded run's material
    LevelNumberMap usedGun;                  ///< per level key, the recorded run's guns
    std::string lastShipName;                ///< the ship folder last prepared ("levelShip_" + key)
    int lastLevel = 0;                       ///< level list index last loaded or chosen, as the file gives it
    int lastMaxLevel = 0;                    ///< highest level index the level select has offered
};

/// What reading one file of the progress folder gave.
struct ProgressFileRead {
    std::string why;           ///< why it is no progress file of the game's, naming its first such line; "" when it is
    bool opened = false;       ///< the file was there to read (it may have gone since the folder was listed)
    bool hasProgress = false;  ///< it holds the progress (a file may hold its "gos" root alone)
    ProgressRecord record;     ///< the progress it holds
    std::string
        lastLevelAt;  ///< where it gives the last level ("<file>:<line>"), for a later report; "" when it does not
};

/// Reads the progress file at the virtual path: refused unread when it holds
/// more than `maxBytes`; else parsed and read into the record when it is a
/// "gos" root of no attribute holding at most one template "playerData" (deriving from
/// nothing or from `kDefaultPlayerDataTempl` alone, no other attribute, no
/// nested template) whose only component is the player data, holding each
/// property the game writes there (`PlayerFileWrite`) at most once. A value
/// its property does not read whole is read as ever (its fallback, logged on
/// "error" with file and line) and is no reason to refuse the file.
ProgressFileRead readProgressFile(const std::string& path, int64_t maxBytes);

/// Sets the seven saved properties of `co`, a template of `CoPlayerData`, to
/// the record's values: the one writer of the progress.
void writeProgress(const ProgressRecord& record, CoTempl& co);

/// The document the game writes for the record, named `path` (where it is
/// saved): a "gos" root holding the template "playerData", deriving from
/// `kDefaultPlayerDataTempl`, that `writeProgress` fills; the root alone
/// without a record.
std::unique_ptr<TiXmlDocument> progressDocument(const ProgressRecord* record, const std::string& path);

/// The most bytes a progress file may hold in a campaign of these level
/// keys: a few times the fullest progress the game can write (every level
/// started, beaten and run, the numbers at their longest), and room for
/// levels an older campaign had and for a hand-edit's comments. Reading a file
/// of that size costs a few megabytes.
int64_t progressFileBound(const std::vector<std::string>& levelKeys);
