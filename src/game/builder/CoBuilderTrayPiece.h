#pragma once
/// `CoBuilderTrayPiece` (tag "builderTrayPiece"): one entry of a piece tray
/// of the builder's left bar: the piece template it stands for and the name
/// under which the player unlocks it. In an enemy build the entry stands for
/// the enemy's piece of the same name (`currentPieceTempl`). Main thread only.

#include "object/ComponentFamily.h"

#include <string>

class GoTempl;

class CoBuilderTrayPiece : public ComponentT<CoBuilderTrayPiece> {
public:
    static constexpr const char* className = "CoBuilderTrayPiece";
    struct MyDef : ComponentDefT<CoBuilderTrayPiece> {
        MyDef();
    };

    CoBuilderTrayPiece();
    ~CoBuilderTrayPiece() override;

    void setPieceTempl(GoTempl* templ);

    /// The piece template of the present build: `m_pieceTempl`, or in an
    /// enemy build the template whose path has "enemyPieces" in place of the
    /// first "pieces" of its path (null when there is none). A path without
    /// "pieces" keeps its own template.
    GoTempl* currentPieceTempl();

    StrongPtr<GoTempl> m_pieceTempl;  ///< "pieceTempl": the piece the entry makes; a template path in XML
    std::string m_unlockName;         ///< "unlockName": the key the player's unlocks record the piece under
};
using CoTemplCoBuilderTrayPiece = CoTemplT<CoBuilderTrayPiece>;
