/*
 * Checks which piece template a tray entry stands for, in a player's build and in an enemy build.
 */
#include "builder/CoBuilderTrayPiece.h"

#include "ship/ShipTestLevel.h"

#include <gtest/gtest.h>

using namespace shiptest;

TEST(CoBuilderTrayPiece, AnEnemyBuildSwapsOnlyTheFirstPiecesFolder) {
    ShipLevel level(
        "<go name=\"director\"><director/></go>"
        "<go name=\"entry\"><builderTrayPiece><pieceTempl>/templs/pieces/a/pieces/plank</pieceTempl>"
        "<unlockName>plank</unlockName></builderTrayPiece></go>");
    CoDirector* director = level.heldDirector();
    CoBuilderTrayPiece* entry = level.go("/entry")->co<CoBuilderTrayPiece>();
    ASSERT_TRUE(entry->m_pieceTempl);
    EXPECT_EQ(entry->m_unlockName, "plank");
    EXPECT_EQ(entry->currentPieceTempl(), entry->m_pieceTempl.get());
    director->m_enemyEditMode = true;
    GoTempl* enemy = entry->currentPieceTempl();
    ASSERT_TRUE(enemy);
    // The path has two folders called "pieces"; only the first becomes "enemyPieces", the second
    // staying as it was. The flag is set after the first call, so each call must read it afresh.
    EXPECT_EQ(enemy->getPath(), "/templs/enemyPieces/a/pieces/plank");
    EXPECT_EQ(enemy, level.env->findTempl("/templs/enemyPieces/a/pieces/plank"));
}
