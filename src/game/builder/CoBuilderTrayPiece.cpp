/*
 * Registers the tray entry's two properties and finds the piece template it stands for, swapping
 * the template's folder during enemy editing.
 */
#include "builder/CoBuilderTrayPiece.h"

#include "object/Env.h"
#include "object/GoTempl.h"
#include "ship/contracts/BattlePhase.h"

CoBuilderTrayPiece::MyDef::MyDef() {
    property("pieceTempl", &CoBuilderTrayPiece::setPieceTempl);
    property("unlockName", &CoBuilderTrayPiece::m_unlockName);
}

CoBuilderTrayPiece::CoBuilderTrayPiece() = default;

CoBuilderTrayPiece::~CoBuilderTrayPiece() = default;

void CoBuilderTrayPiece::setPieceTempl(GoTempl* templ) { m_pieceTempl = templ; }

GoTempl* CoBuilderTrayPiece::currentPieceTempl() {
    Env* env = getOwner() ? getOwner()->getEnv() : nullptr;
    if (!m_pieceTempl || !env || !isEnemyEditMode(env)) return m_pieceTempl.get();
    std::string path = m_pieceTempl->getPath();
    const std::string::size_type at = path.find("pieces");
    if (at == std::string::npos) return m_pieceTempl.get();
    // 6 is the length of "pieces": "pieces/a" becomes "enemyPieces/a". The search is
    // case-sensitive, so a path already under "enemyPieces" does not match there.
    path.replace(at, 6, "enemyPieces");
    return env->findTempl(path);
}
